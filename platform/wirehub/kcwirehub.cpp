/*
 * Creates the network centre on first demand and registers the sign-in and error types with Qt's
 * meta-type system, so that queued signals and variants can carry them.
 */
#include "kcwirehub.h"

#include "kcnetworkmanager.h"
#include "wirehubtypes.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

namespace {

void registerWirehubMetaTypes()
{
    qRegisterMetaType<LoginState>("LoginState");
    qRegisterMetaType<ErrorInfo>("ErrorInfo");
}

QMutex s_instanceMutex;
QPointer<KcNetWorkManager> s_instance;

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerWirehubMetaTypes)

IKcNetWorkManager* KcWirehub::getInst(QObject* parent)
{
    QMutexLocker locker(&s_instanceMutex);
    // The QPointer turns null when a parent deletes the object, so the next call builds a new one.
    if (!s_instance) {
        registerWirehubMetaTypes();
        s_instance = new KcNetWorkManager(parent);
    }
    return s_instance.data();
}
