/*
 * Common ground for scenarios: it stores the managers handed in through setters, offers a checked
 * way to connect signals by signature, and reacts to video-source events. Initialising, showing,
 * hiding and checking in do nothing here. The state of the video switch lives in application
 * properties, so it is shared by all scenarios of the process and not kept per object.
 */
#include "kcscenario.h"

#include "ikcclassroommanager.h"
#include "ikcnetworkmanager.h"
#include "ikcvideosourcemanager.h"
#include "kcscenarioactionsconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {
// Without an application object this gives an invalid QVariant, which converts to 0, false or an
// empty string.
QVariant appProperty(const char* name)
{
    return qApp ? QCoreApplication::instance()->property(name) : QVariant();
}

void setAppProperty(const char* name, const QVariant& value)
{
    if (qApp)
        QCoreApplication::instance()->setProperty(name, value);
}
} // namespace

// The parent argument is ignored and the object starts without a QObject parent, so passing one
// does not get the scenario deleted with it.
KcScenario::KcScenario(QObject* parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
    const QVariant scale = appProperty(KcAppProperty::ScaleFactor);
    // An unset property leaves the member's initial value in place; converting it would give a
    // factor of 0.
    if (scale.isValid())
        m_scaleFactor = scale.toDouble();
}

KcScenario::~KcScenario() = default;

// Connects SIGNAL()/SLOT() strings after checking that the sender really has the signal, and logs
// which scenario asked if it does not. Successful connections are added to the caller's list,
// through which they can be disconnected later. A null sender or receiver is skipped silently.
void KcScenario::connectBySignature(QList<QMetaObject::Connection>& connections, QObject* sender, const char* signal,
                                    const QObject* receiver, const char* slot) const
{
    if (!sender || !receiver)
        return;
    // SIGNAL() prefixes a code digit that the meta object does not know.
    const QByteArray signature = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(signature.constData()) < 0) {
        qWarning().noquote() << "scenario" << m_scenarioID << ":" << sender->metaObject()->className()
                             << "has no signal" << signature;
        return;
    }
    const QMetaObject::Connection connection = QObject::connect(sender, signal, receiver, slot);
    // A connect that fails, for instance because the slot does not exist, yields an invalid
    // connection, which is kept out of the list.
    if (connection)
        connections.append(connection);
}

void KcScenario::initScenario()
{
}

void KcScenario::showScenario()
{
}

void KcScenario::hideScenario()
{
}

void KcScenario::checkInScenario(QJsonObject json)
{
    Q_UNUSED(json)
}

QJsonObject KcScenario::checkOutScenario()
{
    return QJsonObject();
}

void KcScenario::setActionManager(IKcActionManager* manager)
{
    m_actionManager = manager;
}

IKcActionManager* KcScenario::getActionManager()
{
    return m_actionManager;
}

void KcScenario::setNetWorkManager(IKcNetWorkManager* manager)
{
    m_netWorkManager = manager;
    // The login manager follows the network manager: setting null clears both.
    m_loginManager = manager ? manager->getLoginManager() : nullptr;
}

IKcNetWorkManager* KcScenario::getNetWorkManager()
{
    return m_netWorkManager;
}

void KcScenario::setDeviceManager(IKcDeviceManger* manager)
{
    m_deviceManager = manager;
}

IKcDeviceManger* KcScenario::getDeviceManager()
{
    return m_deviceManager;
}

void KcScenario::setConfigManager(IKcConfigManager* manager)
{
    m_configManager = manager;
}

IKcConfigManager* KcScenario::getConfigManager()
{
    return m_configManager;
}

void KcScenario::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classRoomManager = manager;
}

IKcClassRoomManager* KcScenario::getClassRoomManager()
{
    return m_classRoomManager;
}

void KcScenario::setNetCommandsTransfor(IKcNetCommandsTransfor* transfor)
{
    m_netCommandsTransfor = transfor;
}

IKcNetCommandsTransfor* KcScenario::getNetCommandsTransfor()
{
    return m_netCommandsTransfor;
}

// This overload is the getter: it returns the pointer stored by the overload that takes a handler.
IKcEventHandler* KcScenario::setEventHandler()
{
    return m_eventHandler;
}

void KcScenario::setEventHandler(IKcEventHandler* handler)
{
    m_eventHandler = handler;
}

void KcScenario::setEventCenter(IKcEventCenter* center)
{
    m_eventCenter = center;
}

IKcEventCenter* KcScenario::getEventCenter()
{
    return m_eventCenter;
}

QString KcScenario::getScenarioID()
{
    return m_scenarioID;
}

// There is no window at this level, so callers must be prepared for null.
QWidget* KcScenario::getScenarioMainWindow()
{
    return nullptr;
}

void KcScenario::receiveCommandLine(QJsonObject json)
{
    Q_UNUSED(json)
}

// Adapts the video profile to the new source, then switches the source. For example, with no
// interaction running and IsHD "true", the booth source sets the HD profile, the next other source
// sets Low, and a further non-booth source leaves the profile alone because VisualizerRunning is
// false by then.
void KcScenario::slotOnReceiveSwitchVideo(const QJsonObject& params)
{
    const QJsonObject property = params.value(QLatin1String("property")).toObject();
    // A uid that is missing, or sent as a string, reads as 0.
    const int uid = property.value(QLatin1String("uid")).toInt(0);
    const QString source = property.value(QLatin1String("videoSource")).toString();

    // Only an event about this classroom switches the local video.
    if (uid != appProperty(KcAppProperty::Uid).toInt() || !m_classRoomManager)
        return;

    IKcVideoSourceManager* sources = m_classRoomManager->getVideoSourceManager();
    const bool interacting = appProperty(KcAppProperty::IsInteractiving).toBool();

    if (source == QLatin1String(KcVideoScenario::Booth)) {
        setAppProperty(KcAppProperty::VisualizerRunning, true);
        // During an interaction the profile stays as the interaction set it.
        if (!interacting) {
            // Compared as text: a boolean true also converts to "true", while a value such as "1"
            // selects the normal profile.
            const bool hd = appProperty(KcAppProperty::IsHD).toString() == QLatin1String("true");
            m_classRoomManager->setVideoProfile(hd ? KcVideoProfile::HD : KcVideoProfile::Normal);
        }
    } else {
        // Must read the flag before it is cleared below; it tells whether the booth source was in
        // use until now.
        if (appProperty(KcAppProperty::VisualizerRunning).toBool() && !interacting)
            m_classRoomManager->setVideoProfile(KcVideoProfile::Low);
        setAppProperty(KcAppProperty::VisualizerRunning, false);
    }

    // By now the profile and the flag are already updated; without a source manager only the
    // switch itself is left out.
    if (!sources) {
        qDebug().noquote() << "scenario" << m_scenarioID
                           << ": no video-source manager, source switch to" << source << "dropped";
        return;
    }
    sources->switchScenario(source);
}
