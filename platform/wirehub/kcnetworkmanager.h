/*
 * Declares the object that holds the network centre's parts and offers two ways to them: getters
 * returning interfaces, for callers that know just those, and accessors returning the concrete
 * classes.
 */
#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"

#include <QObject>

// Forward declarations are enough for the inline accessors, which return the pointers unchanged.
// The interface getters are defined in the .cpp because converting to a base class needs the
// complete type.
class KcNetWorkStateMonitor;
class KcHttpRequester;
class KcUserActionManager;
class KcLoginManager;
class KcVersionChecker;

// The network centre: owns one of each sub-object, all living on its thread.
class WIREHUB_EXPORT KcNetWorkManager : public QObject, public IKcNetWorkManager
{
    Q_OBJECT
public:
    explicit KcNetWorkManager(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override;
    IKcHttpRequester* getHttpRequester() override;
    IKcUserActionManager* getUserActionManager() override;
    IKcLoginManager* getLoginManager() override;
    IKcVersionChecker* getVersionChecker() override;
    // The language of the network centre's own texts ("zh_CN" by default).
    void setLanguage(QString language) override;
    QString language() const { return m_language; }

    KcNetWorkStateMonitor* stateMonitor() const { return m_stateMonitor; }
    KcHttpRequester* httpRequester() const { return m_httpRequester; }
    KcUserActionManager* userActionManager() const { return m_userActionManager; }
    KcLoginManager* loginManager() const { return m_loginManager; }
    KcVersionChecker* versionChecker() const { return m_versionChecker; }

private:
    // Set in the constructor and not changed afterwards; as QObject children they are freed by the
    // parent, so no delete is needed.
    KcNetWorkStateMonitor* m_stateMonitor;
    KcHttpRequester* m_httpRequester;
    KcUserActionManager* m_userActionManager;
    KcLoginManager* m_loginManager;
    KcVersionChecker* m_versionChecker;
    QString m_language;
};
