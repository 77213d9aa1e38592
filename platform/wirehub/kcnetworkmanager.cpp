/*
 * Creates the sub-objects of the network centre and hands them out through their interfaces. They
 * are made once, in the constructor, as children of this object, so they share its thread and are
 * deleted with it. Building it already touches the disk, because the login manager prepares its
 * settings file on construction.
 */
#include "kcnetworkmanager.h"

#include "kchttprequester.h"
#include "kcloginmanager.h"
#include "kcnetworkstatemonitor.h"
#include "kcuseractionmanager.h"
#include "kcversionchecker.h"
#include "wirehubconstants.h"
#include "wirehublog.h"

KcNetWorkManager::KcNetWorkManager(QObject* parent)
    : QObject(parent)
    , m_stateMonitor(new KcNetWorkStateMonitor(this))
    , m_httpRequester(new KcHttpRequester(this))
    , m_userActionManager(new KcUserActionManager(this))
    , m_loginManager(new KcLoginManager(this))
    , m_versionChecker(new KcVersionChecker(this))
    , m_language(QLatin1String(WirehubConstants::DefaultLanguage))
{
    qRegisterMetaType<LoginState>("LoginState");
    qRegisterMetaType<ErrorInfo>("ErrorInfo");
}

IKcNetWorkStateMonitor* KcNetWorkManager::getNetWorkStateMonitor()
{
    return m_stateMonitor;
}

IKcHttpRequester* KcNetWorkManager::getHttpRequester()
{
    return m_httpRequester;
}

IKcUserActionManager* KcNetWorkManager::getUserActionManager()
{
    return m_userActionManager;
}

IKcLoginManager* KcNetWorkManager::getLoginManager()
{
    return m_loginManager;
}

IKcVersionChecker* KcNetWorkManager::getVersionChecker()
{
    return m_versionChecker;
}

void KcNetWorkManager::setLanguage(QString language)
{
    // An empty language keeps the current one. The value is just stored here for language() and is
    // not passed on to the sub-objects.
    if (language.isEmpty())
        return;
    m_language = language;
    qCInfo(lcWirehub) << "language" << language;
}
