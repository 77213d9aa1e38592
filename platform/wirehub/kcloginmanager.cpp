/*
 * Stores string values by key in one INI file that its owner alone may read and write, and shows
 * one sign-in window at a time. The path is fixed at construction, and getValue() and setValue()
 * open their own QSettings on it, so no value is cached in the object. A sign-in travels from the
 * window's signal through setValue() into the file and then out as sglLoginStateChanged; a close
 * by the user comes out as sglLoginWindowState(true).
 */
#include "kcloginmanager.h"

#include "kcloginwindow.h"
#include "kcpaths.h"
#include "wirehubconstants.h"
#include "wirehublog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr QFile::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// A folder needs the execute right as well, or its owner could not enter it to reach the file.
constexpr QFile::Permissions OwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

KcLoginManager::KcLoginManager(QObject* parent)
    : QObject(parent)
    , m_settingsPath(settingsFilePath())
{
    qRegisterMetaType<LoginState>("LoginState");
    // The result can be ignored here: setValue() prepares the file again before it saves, so a
    // failure now is retried then.
    prepareSettingsFile(m_settingsPath);
}

QString KcLoginManager::settingsFilePath()
{
    return QDir(KcPaths::programDataRoot()).filePath(QStringLiteral("%1/%2").arg(
            QLatin1String(WirehubConstants::LoginSettingsFolder), QLatin1String(WirehubConstants::LoginSettingsFile)));
}

bool KcLoginManager::prepareSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcWirehub) << "cannot create the login settings folder" << folder;
        return false;
    }
    QFile::setPermissions(folder, OwnerOnlyFolder);
    // The file exists with owner-only rights before QSettings writes it, and keeps them across saves.
    QFile file(path);
    // WriteOnly truncates, so just a missing file is opened; opening an existing one would wipe
    // the saved values.
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcWirehub) << "cannot create the login settings file" << path << file.errorString();
            return false;
        }
        file.close();
    }
    if (!QFile::setPermissions(path, OwnerOnlyFile)) {
        qCWarning(lcWirehub) << "cannot restrict the rights of" << path;
        return false;
    }
    return true;
}

QJsonObject KcLoginManager::getUserInfo()
{
    return QJsonObject{{"mobile", getValue(QStringLiteral("mobile"))}};
}

QString KcLoginManager::getValue(QString key)
{
    if (key.isEmpty())
        return QString();
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    return settings.value(key).toString();
}

void KcLoginManager::setValue(QString key, QString value)
{
    if (key.isEmpty()) {
        qCWarning(lcWirehub) << "login value without key ignored";
        return;
    }
    if (!prepareSettingsFile(m_settingsPath))
        return;
    {
        QSettings settings(m_settingsPath, QSettings::IniFormat);
        settings.setValue(key, value);
        // Writes at once, so that status() below tells about this save and not about one still
        // pending.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qCWarning(lcWirehub) << "cannot save the login value" << key << "to" << m_settingsPath;
            return;
        }
    }
    QFile::setPermissions(m_settingsPath, OwnerOnlyFile);
    // Values are never logged: several of them are secrets or device ids.
    qCDebug(lcWirehub) << "login value saved:" << key << (WirehubLog::isSecretName(key) ? "(secret)" : "");
}

void KcLoginManager::showLoginWindow(QJsonObject pageInfo, QList<QWidget*> pages, int flag)
{
    Q_UNUSED(flag)
    m_pageInfo = pageInfo;
    m_pages.clear();
    for (QWidget* page : pages)
        m_pages.append(page);
    if (m_window) {
        // A second request replaces the open window (and its pages) without a close report.
        m_window->closeSilently();
    }
    // The closed window is deleted later, from the event loop. A page passed again moves into the
    // new window here, before the old one is destroyed with the children it still has.
    auto* window = new KcLoginWindow(pageInfo, pages);
    m_window = window;
    connect(window, &KcLoginWindow::sigSignedIn, this, [this](const QString& mobile, int state) {
        // Saved before the signal goes out, so a receiver calling getUserInfo() reads the new
        // number. Other states leave the stored number as it was.
        if (state == LoginStateSignedIn)
            setValue(QStringLiteral("mobile"), mobile);
        emit sglLoginStateChanged(LoginState(state));
    });
    connect(window, &KcLoginWindow::sigClosedByUser, this, [this] { emit sglLoginWindowState(true); });
    window->show();
    window->raise();
    window->activateWindow();
}

void KcLoginManager::closeLoginWindow()
{
    if (m_window)
        m_window->closeSilently();
}

void KcLoginManager::slotSignedInElsewhere()
{
    qCWarning(lcWirehub) << "this classroom's user signed in elsewhere";
    emit sglLoginStateChanged(LoginStateSignedInElsewhere);
}

void KcLoginManager::setIPC(KcIPC* ipc)
{
    m_ipc = ipc;
}
