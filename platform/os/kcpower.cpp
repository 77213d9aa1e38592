/*
 * Asks the desktop's screen saver and the login manager over D-Bus to keep the machine awake, and
 * reports its sleeping and waking. The two requests go to different buses, and their results are
 * kept in one state for the whole process, guarded by a mutex. PowerEventSource turns the login
 * manager's signal into the same events that mapPowerBroadcast() gives for Windows messages. Where
 * a bus or service is missing, the caller gets false or no events, and the program goes on.
 */
#include "kcpower.h"

#include "kcoslog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kLogin1Service = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kInhibitReason = QStringLiteral("A lesson is running");

// A D-Bus call that gets no answer must not hold up the start of the program for long.
constexpr int kDbusCallTimeoutMs = 3000;

// What keeps the machine awake: the screen saver's cookie and the login manager's lock. Both
// hold only as long as the process keeps them (the lock is the open descriptor), so they live in
// storage that is never freed; the kernel and the bus release them when the process ends.
struct AwakeState
{
    QMutex mutex;
    // Set once at least one of the two requests was granted, and not cleared again.
    bool held = false;
    uint screenSaverCookie = 0;
    QDBusUnixFileDescriptor sleepLock;
};

AwakeState& awakeState()
{
    // The object is made on first use, once even when several threads call together. Only the
    // pointer is static, so no destructor gives up the inhibition during exit.
    static AwakeState* state = new AwakeState;
    return *state;
}

QString inhibitorName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("VaronClass") : name;
}

bool inhibitScreenSaver(uint* cookie)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << inhibitorName() << kInhibitReason;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDbusCallTimeoutMs);
    // Errors and time-outs also come back as a message, but of another type. The count is checked
    // because at(0) below needs an argument to be there.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCDebug(lcKcOs) << "the screen saver did not take the inhibition:" << reply.errorMessage();
        return false;
    }
    *cookie = reply.arguments().at(0).toUInt();
    return true;
}

bool inhibitSleep(QDBusUnixFileDescriptor* lock)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin1Service, kLogin1Path,
                                                       kLogin1Manager, QStringLiteral("Inhibit"));
    // The four texts are what to hold off, who asks, why, and the mode. "block" forbids sleep
    // while the lock is held, where the mode "delay" would only put it off briefly.
    call << QStringLiteral("sleep:idle") << inhibitorName() << kInhibitReason
         << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDbusCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCDebug(lcKcOs) << "the login manager did not take the inhibition:" << reply.errorMessage();
        return false;
    }
    // A reply of another type converts to an invalid descriptor, which the next check catches.
    // Copies share the open descriptor, so the one handed to the caller keeps it open after the
    // reply is destroyed.
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().at(0));
    if (!fd.isValid()) {
        qCDebug(lcKcOs) << "the login manager answered without a lock";
        return false;
    }
    *lock = fd;
    return true;
}

} // namespace

namespace KcPower {

PowerEvent mapPowerBroadcast(unsigned message, unsigned long wParam)
{
    if (message != kWmPowerBroadcast)
        return PowerEvent::None;
    // The same number means something else in other messages: 536 with 4 is Suspend, but 4 with
    // any other message has already returned None.
    switch (wParam) {
    case kPbtApmSuspend:
        return PowerEvent::Suspend;
    case kPbtApmResumeAutomatic:
        return PowerEvent::ResumeAutomatic;
    default:
        return PowerEvent::None;
    }
}

bool keepSystemAndDisplayAwake()
{
    AwakeState& state = awakeState();
    // Held across both calls, so a second thread waits for the outcome instead of asking again.
    // With two time-outs of 3000 ms that wait can reach about six seconds.
    QMutexLocker locker(&state.mutex);
    if (state.held)
        return true;
    const bool display = inhibitScreenSaver(&state.screenSaverCookie);
    const bool system = inhibitSleep(&state.sleepLock);
    // One grant is enough. If only the screen saver agrees, the state counts as held and later
    // calls do not ask the login manager again; if both refuse, the next call tries both anew.
    if (!display && !system) {
        qCWarning(lcKcOs) << "neither the desktop session nor the login manager can keep the"
                             " machine awake (no D-Bus service answered)";
        return false;
    }
    qCInfo(lcKcOs) << "keeping the machine awake; display:" << display << "system:" << system;
    state.held = true;
    return true;
}

PowerEventSource::PowerEventSource(QObject* parent)
    : QObject(parent)
{
    // Queued connections, such as those to a receiver in another thread, can carry the event only
    // once its type is registered.
    qRegisterMetaType<KcPower::PowerEvent>();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCInfo(lcKcOs) << "no system bus: suspend and resume are not reported";
        return;
    }
    // Subscribing to a signal does not need a running sender, so the service is looked up first;
    // otherwise isConnected() could be true with nobody there to send.
    if (!bus.interface() || !bus.interface()->isServiceRegistered(kLogin1Service)) {
        qCInfo(lcKcOs) << "no login manager: suspend and resume are not reported";
        return;
    }
    // The slot is found by its text at run time. Renaming it or changing its parameter needs the
    // same change here and in the destructor, and the compiler will not point it out.
    m_connected = bus.connect(kLogin1Service, kLogin1Path, kLogin1Manager,
                              QStringLiteral("PrepareForSleep"), this,
                              SLOT(sltPrepareForSleep(bool)));
    if (!m_connected)
        qCWarning(lcKcOs) << "cannot listen to the login manager's sleep notices";
}

PowerEventSource::~PowerEventSource()
{
    if (m_connected) {
        QDBusConnection::systemBus().disconnect(kLogin1Service, kLogin1Path, kLogin1Manager,
                                                QStringLiteral("PrepareForSleep"), this,
                                                SLOT(sltPrepareForSleep(bool)));
    }
}

void PowerEventSource::sltPrepareForSleep(bool sleeping)
{
    // The signal carries true just before the machine sleeps and false after it has woken.
    emit powerEvent(sleeping ? PowerEvent::Suspend : PowerEvent::ResumeAutomatic);
}

} // namespace KcPower
