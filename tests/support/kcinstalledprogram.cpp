/*
 * Sets up a program folder for a test in three steps, copying the executable, linking the
 * Environment folder and writing version.ini, and stops at the first that fails without undoing
 * earlier ones. It also reads back files and logs the program leaves.
 */
#include "kcinstalledprogram.h"

#include "kctestroots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The version.ini with a loopback Daytime address, unless it names a Daytime server. QSettings
// merges a second [deployment] section into the first.
QByteArray withLoopbackDaytime(const QByteArray& versionIni)
{
    static const QRegularExpression daytimeHost(QStringLiteral("^daytimeHost\\s*="), QRegularExpression::MultilineOption);
    // Only a key at the start of a line counts, so a commented-out daytimeHost still gets the
    // loopback address.
    if (daytimeHost.match(QString::fromUtf8(versionIni)).hasMatch())
        return versionIni;
    QByteArray ini = versionIni;
    // Without a final newline the text added below would continue the last line of the given file.
    if (!ini.isEmpty() && !ini.endsWith('\n'))
        ini += '\n';
    return ini + "\n[deployment]\ndaytimeHost=127.0.0.1\ndaytimePort=" + QByteArray::number(kcFreeLoopbackPort()) + '\n';
}

} // namespace

bool kcInstallProgram(const QString& programFile, const QString& folder, const QByteArray& versionIni,
                      QString* error)
{
    const QString name = QFileInfo(programFile).fileName();
    const QString copy = folder + '/' + name;
    // QFile::copy does not overwrite, so installing the same program twice into one folder fails.
    // The permissions are set explicitly so the owner can run the copy whatever the source's mode.
    if (!QDir().mkpath(folder) || !QFile::copy(programFile, copy)
        || !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(programFile, folder);
        return false;
    }
    const QString environment = QString(KC_BIN_DIR) + "/Environment";
    // A build without an Environment folder is accepted and simply gets no link.
    if (QFileInfo(environment).isDir() && !QFile::link(environment, folder + "/Environment")) {
        *error = QStringLiteral("cannot link %1 into %2").arg(environment, folder);
        return false;
    }
    QFile ini(folder + "/version.ini");
    const QByteArray content = withLoopbackDaytime(versionIni);
    // Comparing the count catches a partial write as well as an error.
    if (!ini.open(QIODevice::WriteOnly) || ini.write(content) != content.size()) {
        *error = QStringLiteral("cannot write %1").arg(ini.fileName());
        return false;
    }
    return true;
}

QByteArray kcReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray kcReadLogs(const QString& logFolder)
{
    QByteArray logs;
    // The order comes from the file names, not from file times. A missing folder lists nothing and
    // so gives an empty result.
    const QStringList files = QDir(logFolder).entryList({"log_*.txt"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        logs += kcReadFile(logFolder + '/' + file);
    return logs;
}
