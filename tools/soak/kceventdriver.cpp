#include "kceventdriver.h"

#include "kcclassroomprocess.h"
#include "kcspeakerpanel.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

constexpr int KindCount = 6;

const char ListenerWindow[] = "KcScenarioListenerTeachWindow";
const char InteractionWindow[] = "KcInteractiveWidget";
const char HandButton[] = "userHandupBtn";
// A plain part of the listener window: a press on it reaches the window, as one on its video does.
const char ListenerWindowSurface[] = "speakerInfoWidget";
const char ListenerTile[] = "KcVideoItemWidget";
const int ListenerTileIndex = 1; // the panel's first tile is the speaker's own
const char AudioButton[] = "ID_AUDIO_BUTTON";
const char CloseButton[] = "ID_SPEAKER_CLOSE";

const char HandEvent[] = "ID_USER_HANDUP";
const char InteractionEvent[] = "ID_USER_INTERACTIVE";
const char RoleEvent[] = "ID_USER_SWITCH_ROLE";

QJsonObject clickRequest(const char* window, const char* name, int index = 0)
{
    return QJsonObject{{"cmd", "click"}, {"window", window}, {"name", name}, {"index", index}};
}

// The user uid as one classroom's probe reports it; {} when it has none.
QJsonObject userOf(const QJsonObject& state, const QString& uid)
{
    for (const QJsonValue& user : state.value("users").toArray()) {
        if (QString::number(user.toObject().value("uid").toVariant().toLongLong()) == uid)
            return user.toObject();
    }
    return {};
}

} // namespace

bool KcEventDriver::Expected::matches(const QString& fromUid, const QJsonObject& event) const
{
    const QJsonValue told = event.value("property").toObject().value(field);
    return fromUid == sender && event.value("eventid").toString() == eventId && told.isBool() && told.toBool() == value;
}

KcEventDriver::KcEventDriver(KcClassroomProcess* speaker, KcClassroomProcess* listener, const QString& speakerUid,
                             const QString& listenerUid)
    : m_speaker(speaker)
    , m_listener(listener)
    , m_speakerUid(speakerUid)
    , m_listenerUid(listenerUid)
{
}

QString KcEventDriver::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::HandUp: return QStringLiteral("hand up");
    case Kind::HandDown: return QStringLiteral("hand down");
    case Kind::BeginInteraction: return QStringLiteral("interaction begins");
    case Kind::Mute: return QStringLiteral("mute");
    case Kind::Unmute: return QStringLiteral("unmute");
    case Kind::EndInteraction: return QStringLiteral("interaction ends");
    }
    return QString();
}

KcEventDriver::Expected KcEventDriver::expectedOf(Kind kind) const
{
    switch (kind) {
    case Kind::HandUp: return Expected{m_listenerUid, HandEvent, "isHandup", true};
    case Kind::HandDown: return Expected{m_listenerUid, HandEvent, "isHandup", false};
    case Kind::BeginInteraction: return Expected{m_speakerUid, InteractionEvent, "isStart", true};
    case Kind::Mute: return Expected{m_speakerUid, RoleEvent, "isMuteAudio", true};
    case Kind::Unmute: return Expected{m_speakerUid, RoleEvent, "isMuteAudio", false};
    case Kind::EndInteraction: return Expected{m_speakerUid, InteractionEvent, "isStart", false};
    }
    return {};
}

bool KcEventDriver::press(Kind kind)
{
    switch (kind) {
    case Kind::HandUp:
    case Kind::HandDown: {
        // The tool bar hides itself after a while; a press on the window shows or hides it, as the
        // window last meant it: at most two presses bring it back.
        const KcProbeClient& probe = m_listener->probe();
        const QJsonObject hand = clickRequest(ListenerWindow, HandButton);
        for (int presses = 0;; ++presses) {
            if (probe.ask(hand).value("ok") == QJsonValue(true))
                return true;
            if (presses == 2)
                return false;
            probe.ask(QJsonObject{{"cmd", "click"}, {"window", ListenerWindow}, {"name", ListenerWindowSurface}});
        }
    }
    case Kind::BeginInteraction:
        return KcSpeakerPanel::click(m_speaker->probe(), QJsonObject{{"name", ListenerTile}, {"index", ListenerTileIndex}});
    case Kind::Mute:
    case Kind::Unmute:
        return m_speaker->probe().ask(clickRequest(InteractionWindow, AudioButton)).value("ok") == QJsonValue(true);
    case Kind::EndInteraction:
        return m_speaker->probe().ask(clickRequest(InteractionWindow, CloseButton)).value("ok") == QJsonValue(true);
    }
    return false;
}

bool KcEventDriver::shownAtReceiver(Kind kind) const
{
    switch (kind) {
    case Kind::HandUp:
    case Kind::HandDown: {
        const QJsonObject user = userOf(m_speaker->probe().ask({{"cmd", "state"}}), m_listenerUid);
        return user.value("hand") == QJsonValue(kind == Kind::HandUp);
    }
    case Kind::BeginInteraction:
    case Kind::EndInteraction: {
        const QJsonObject state = m_listener->probe().ask({{"cmd", "state"}});
        return state.value("properties").toObject().value("isInteractiving") == QJsonValue(kind == Kind::BeginInteraction);
    }
    case Kind::Mute:
    case Kind::Unmute: {
        const QJsonObject user = userOf(m_listener->probe().ask({{"cmd", "state"}}), m_listenerUid);
        return user.value("audioMuted") == QJsonValue(kind == Kind::Mute);
    }
    }
    return false;
}

void KcEventDriver::finish()
{
    if (!m_actions.isEmpty() && m_actions.last().pressed)
        m_actions.last().shown = shownAtReceiver(m_lastKind);
}

void KcEventDriver::step()
{
    finish();
    const Kind kind = static_cast<Kind>(m_next++ % KindCount);
    Action action;
    action.name = nameOf(kind);
    action.expected = expectedOf(kind);
    action.atMs = QDateTime::currentMSecsSinceEpoch();
    action.pressed = press(kind);
    m_actions.append(action);
    m_lastKind = kind;
}
