/*
 * Keeps a record of each start as one JSON line and reads the stay time from the same arguments.
 * Both work on the argument list alone and share no state, so their order is up to the caller.
 */
#include "kcupdaterstandin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

constexpr char kRecordDirVariable[] = "KC_UPDATER_RECORD_DIR";
constexpr char kRecordFileName[] = "VaroSoftwareUpdate.record.jsonl";
constexpr char kStayOption[] = "--stay-ms";

} // namespace

QString KcUpdaterStandIn::recordFile()
{
    // A variable set to an empty text counts as unset.
    QString folder = qEnvironmentVariable(kRecordDirVariable);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(QLatin1String(kRecordFileName));
}

bool KcUpdaterStandIn::record(const QStringList& arguments)
{
    // Append mode keeps the lines of earlier starts.
    QFile file(recordFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "VaroSoftwareUpdate: cannot write the record" << file.fileName() << ":"
                             << file.errorString();
        return false;
    }
    const QJsonObject line{{"pid", QCoreApplication::applicationPid()},
                           {"arguments", QJsonArray::fromStringList(arguments)}};
    // One write per line, so that a reader never sees half of it.
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    return true;
}

int KcUpdaterStandIn::stayMs(const QStringList& arguments)
{
    const int at = arguments.indexOf(QLatin1String(kStayOption));
    if (at < 0)
        return 0;
    bool ok = false;
    // With the option last, value() gives an empty text, which fails to convert: "--stay-ms 1500"
    // gives 1500, a bare "--stay-ms" gives 0 and a warning.
    const int ms = arguments.value(at + 1).toInt(&ok);
    if (!ok || ms < 0) {
        qWarning() << "VaroSoftwareUpdate: --stay-ms wants a number of milliseconds >= 0";
        return 0;
    }
    return ms;
}
