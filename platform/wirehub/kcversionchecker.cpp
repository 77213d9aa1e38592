/*
 * Asks the back end whether a newer version exists and can start a separate updater program.
 * checkVersion() sends version and project, and answer() turns the reply into either signalError
 * or sigAllVersionCheckResult. The result object also carries values from the request, so it can
 * be given as it is to startUpdate(), which reads them back and passes them on as arguments. The
 * update is not started by the check itself.
 */
#include "kcversionchecker.h"

#include "wirehubconstants.h"
#include "wirehublog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>

namespace {

// The value of an application property, else of the same key in [versionInformation] of version.ini.
QString versionValue(const char* property, const QString& iniKey, const QString& versionInfoFile)
{
    // The property wins; the file is opened just when the property is empty and the path names an
    // existing file. If neither has the value, the result is empty and the check is still sent.
    QString value = QCoreApplication::instance() ? QCoreApplication::instance()->property(property).toString() : QString();
    if (value.isEmpty() && !versionInfoFile.isEmpty() && QFileInfo(versionInfoFile).isFile()) {
        QSettings ini(versionInfoFile, QSettings::IniFormat);
        // Has to come before the first read. Qt 5 otherwise reads INI files as Latin-1 and would
        // garble a project name with other characters.
        ini.setIniCodec("UTF-8");
        value = ini.value(QStringLiteral("versionInformation/") + iniKey).toString();
    }
    return value;
}

// "needUpdate" may come as a JSON bool or as the text "true"/"false"; anything else is no answer.
bool readNeedUpdate(const QJsonValue& value, bool* ok)
{
    *ok = true;
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        // Case and outer spaces do not matter: " TRUE " is true. The number 1 is neither a bool
        // nor a string, so it sets ok to false.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    *ok = false;
    return false;
}

} // namespace

KcVersionChecker::KcVersionChecker(QObject* parent)
    : QObject(parent)
    , m_client(this)
{
    qRegisterMetaType<ErrorInfo>("ErrorInfo");
}

QString KcVersionChecker::updaterDir() const
{
    return m_updaterDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_updaterDir;
}

void KcVersionChecker::checkVersion(QJsonObject request)
{
    const QString infoFile = request.value("versionInfoFilePath").toString();
    const QString version = versionValue(WirehubConstants::VersionProperty, QStringLiteral("version"), infoFile);
    const QString project = versionValue(WirehubConstants::ProjectNameProperty, QStringLiteral("projectName"), infoFile);
    qCInfo(lcWirehub).noquote() << "checking for a version newer than" << version << "of" << project;

    // The request is copied into the callback because the answer comes later and needs its values
    // for the result.
    m_client.get(QString(), QLatin1String(WirehubConstants::VersionCheckApi),
                 {{QStringLiteral("version"), version}, {QStringLiteral("project"), project}},
                 [this, request](KcHttpClient::Outcome outcome, const QJsonObject& reply, const QString&) {
                     answer(request, outcome, reply);
                 });
}

// Goes from the outermost failure inwards: no connection, unreadable answer, refusal by the back
// end, unusable data. Each ends in fail() and returns, so one answer leads to one signal, an error
// or a result.
void KcVersionChecker::answer(const QJsonObject& request, KcHttpClient::Outcome outcome, const QJsonObject& reply)
{
    const QString message = reply.value("message").toString();
    if (outcome == KcHttpClient::NetworkFailed) {
        fail(WirehubErrors::NetworkError, message);
        return;
    }
    if (outcome == KcHttpClient::BadAnswer) {
        fail(WirehubErrors::BadReply, message);
        return;
    }
    if (!reply.value("success").toBool()) {
        // Going through QVariant prints errCode whether it is a number or a string. Passing both
        // texts in one arg() call keeps a "%2" inside the message from being replaced.
        fail(WirehubErrors::BadReply,
             tr("The version check was refused: %1 (errCode %2)").arg(message, reply.value("errCode").toVariant().toString()));
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    bool ok = false;
    const bool needUpdate = readNeedUpdate(data.value("needUpdate"), &ok);
    if (!ok) {
        fail(WirehubErrors::BadReply, tr("The version check answer has no valid \"needUpdate\""));
        return;
    }

    QJsonObject entry = data;
    // Whatever form the reply used, the result holds the text "true" or "false", which is what
    // startUpdate() compares with.
    entry.insert("needUpdate", needUpdate ? QStringLiteral("true") : QStringLiteral("false"));
    // If the request lacks one of these keys, the inserted value is undefined, and QJsonObject
    // then holds no such key.
    entry.insert("versionInfoFilePath", request.value("versionInfoFilePath"));
    entry.insert("openAfterInstall", request.value("openAfterInstall"));
    qCInfo(lcWirehub).noquote() << "version check:" << (needUpdate ? "an update exists" : "up to date")
                                << data.value("latestVersion").toString();
    emit sigAllVersionCheckResult(QJsonObject{{"checkResults", QJsonArray{entry}}});
}

void KcVersionChecker::fail(int code, const QString& message)
{
    qCWarning(lcWirehub).noquote() << "version check failed, code" << code << ":" << message;
    ErrorInfo info;
    info.errorCode = code;
    info.errorMsg = message;
    emit signalError(info);
}

void KcVersionChecker::startUpdate(QJsonObject result)
{
    const QString program = QDir(updaterDir()).filePath(QLatin1String(WirehubConstants::UpdaterProgram));
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qCWarning(lcWirehub) << "updater not found or not executable:" << program;
        return;
    }
    // An empty or missing list gives an empty entry. That is logged below as no update, and the
    // updater is started all the same with empty values.
    const QJsonObject entry = result.value("checkResults").toArray().at(0).toObject();
    if (entry.value("needUpdate").toString() != QLatin1String("true"))
        qCInfo(lcWirehub) << "starting the updater although the check found no update";

    // The whole result goes along as one compact JSON argument, next to the two values taken out
    // of it.
    const QStringList arguments = {
        QStringLiteral("--version-info"), entry.value("versionInfoFilePath").toString(),
        QStringLiteral("--open-after-install"), entry.value("openAfterInstall").toString(),
        QStringLiteral("--result"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)),
    };
    qint64 pid = 0;
    // Detached, so the updater keeps running when this program exits. Its working folder is the
    // one it lies in, and success here means that it started, not that the update worked.
    if (!QProcess::startDetached(program, arguments, info.absolutePath(), &pid)) {
        qCWarning(lcWirehub) << "cannot start the updater" << program;
        return;
    }
    qCInfo(lcWirehub) << "updater started, pid" << pid;
}
