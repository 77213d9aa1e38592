/*
 * Builds the start JSON from a parameter text and stands between Qt's event delivery and the rest
 * of the program. Power changes come from two sources, the native event filter and the power event
 * source, and both end in applyPowerEvent, which keeps the sleeping state as a property of the
 * application. The watcher and the scenario manager are set from outside and may be null: events
 * then go straight to delivery, and a successful sign-in only logs a warning.
 */
#include "kctandemapp.h"

#include "ikcscenariomanager.h"
#include "ikcwatchmanager.h"
#include "kcjsontext.h"
#include "kcpower.h"
#include "kcscenarioids.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

const char kWindowsMessageType[] = "windows_generic_MSG";
const char kSleepingProperty[] = "isSystemSleeping";

} // namespace

KcTandemApp::KcTandemApp(const QString& appId, int& argc, char** argv)
    : QtSingleApplication(appId, argc, argv)
{
    connect(this, &QtSingleApplication::messageReceived, this, &KcTandemApp::sltMessageReceived);

    if (isRunning())
        return; // a later start only hands its parameters over

    // Suspend and resume arrive here from the login manager instead of WM_POWERBROADCAST.
    m_powerEvents = new KcPower::PowerEventSource(this);
    connect(m_powerEvents, &KcPower::PowerEventSource::powerEvent, this,
            [this](KcPower::PowerEvent event) { applyPowerEvent(event); });
}

KcTandemApp::~KcTandemApp() = default;

bool KcTandemApp::notify(QObject* receiver, QEvent* event)
{
    // The watcher runs before delivery because handling the event may delete the receiver.
    // Enabling it each time matters, as it starts out disabled.
    if (m_watchManager) {
        m_watchManager->setWatchEnabled(true);
        m_watchManager->watchEvent(receiver, event);
    }
    return QtSingleApplication::notify(receiver, event);
}

bool KcTandemApp::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    if (message && eventType == kWindowsMessageType) {
        const auto* msg = static_cast<const WindowsMessage*>(message);
        applyPowerEvent(KcPower::mapPowerBroadcast(msg->message, static_cast<unsigned long>(msg->wParam)));
    }
    // False lets Qt go on processing the message; the filter only observes.
    return false;
}

void KcTandemApp::applyPowerEvent(KcPower::PowerEvent event)
{
    switch (event) {
    case KcPower::PowerEvent::Suspend:
        setProperty(kSleepingProperty, true);
        break;
    case KcPower::PowerEvent::ResumeAutomatic:
        setProperty(kSleepingProperty, false);
        break;
    // An event without a power meaning leaves the property as it was.
    case KcPower::PowerEvent::None:
        break;
    }
}

QJsonObject KcTandemApp::buildStartJson(const QString& parameterText)
{
    QJsonObject property;

    // fromBase64 skips characters outside its alphabet instead of failing, so plain "key|value"
    // text also gets through here; the JSON parse below decides which form it was.
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(parameterText.toUtf8()));
    QByteArray json = decoded.toUtf8();
    // Anything from the first zero byte on is cut off, so padding after the document cannot spoil
    // the parse.
    const int zero = json.indexOf('\0');
    if (zero >= 0)
        json.truncate(zero);
    const QJsonDocument document = KcJsonText::parse(json);

    if (!document.isNull()) {
        property = document.object().value(QStringLiteral("property")).toObject();
    } else {
        const QStringList parts = parameterText.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        for (const QString& part : parts) {
            const QStringList pieces = part.split(QLatin1Char('|'), Qt::KeepEmptyParts);
            // Only parts with exactly one "|" count: "a|1&b&c|2|3" yields just a = "1". A repeated
            // key keeps its last value.
            if (pieces.size() == 2)
                property.insert(pieces.at(0), pieces.at(1));
        }
    }

    QJsonObject start;
    start.insert(QStringLiteral("scenario"), QLatin1String(KcScenarioIds::Main));
    start.insert(QStringLiteral("eventid"), QLatin1String(KcScenarioIds::ShowEvent));
    start.insert(QStringLiteral("from"), QLatin1String(KcAppIds::Whiteboard));
    start.insert(QStringLiteral("property"), property);
    return start;
}

QJsonObject KcTandemApp::startParameters(const QStringList& arguments)
{
    return buildStartJson(firstArgument(arguments));
}

QString KcTandemApp::firstArgument(const QStringList& arguments)
{
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

void KcTandemApp::sltMessageReceived(QString message)
{
    // A later start's parameters are not used; the running instance stays as it is.
    Q_UNUSED(message)
}

void KcTandemApp::sltLoginStatus(bool bFlag)
{
    if (!bFlag) {
        QCoreApplication::exit(0);
        return;
    }
    if (!m_scenarioManager) {
        qWarning() << "KcTandemApp: signed in, but there is no scenario manager to start";
        return;
    }
    // The empty text gives an empty "property", so the home screen is opened with the fixed fields
    // alone.
    m_scenarioManager->startScenario(buildStartJson(QString()));
}
