/*
 * Walks a fixed round of classroom actions through the programs' probes. A running counter, taken
 * modulo the round's length, picks the next action. step() reads whether the previous action has
 * reached its receiver, presses the next control and appends an entry with what that press should
 * send. The last entry has no following step to check it, so finish() does that. Pressing,
 * expecting and checking each switch over the same kinds, so a new kind has to be added to all of
 * them, to the names and to the round's length.
 */
#include "kceventdriver.h"

#include "kcclassroomprocess.h"
#include "kclessonprobes.h"
#include "kcspeakerpanel.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Has to equal the number of Kind's enumerators, because the counter modulo this value is cast to
// Kind. The enumerators' order is therefore the order of the actions: a counter of 10 gives 2,
// BeginInteraction.
constexpr int KindCount = 8;

const char ListenerWindow[] = "KcScenarioListenerTeachWindow";
const char InteractionWindow[] = "KcInteractiveWidget";
const char PanelWindow[] = "KcThumbnail";
const char HandButton[] = "userHandupBtn";
// A plain part of the listener window: a press on it reaches the window, as one on its video does.
const char ListenerWindowSurface[] = "speakerInfoWidget";
const char ListenerTile[] = "KcVideoItemWidget";
const char AudioButton[] = "ID_AUDIO_BUTTON";
const char CloseButton[] = "ID_SPEAKER_CLOSE";
// The speaker's list button carries the count of raised hands as a badge.
const char ListButton[] = "KcSpeakerListBtn";

const char HandEvent[] = "ID_USER_HANDUP";
const char InteractionEvent[] = "ID_USER_INTERACTIVE";
const char RoleEvent[] = "ID_USER_SWITCH_ROLE";

QJsonObject clickRequest(const char* window, const char* name, int index = 0)
{
    return QJsonObject{{"cmd", "click"}, {"window", window}, {"name", name}, {"index", index}};
}

QJsonObject stateOf(const KcClassroomProcess* classroom)
{
    return classroom->probe().ask({{"cmd", "state"}});
}

// The user uid as one classroom's probe reports it; {} when it has none.
QJsonObject userOf(const QJsonObject& state, const QString& uid)
{
    for (const QJsonValue& user : state.value("users").toArray()) {
        // Converting through a 64-bit integer and back to text lets a uid given as a number or as
        // a string compare alike.
        if (QString::number(user.toObject().value("uid").toVariant().toLongLong()) == uid)
            return user.toObject();
    }
    return {};
}

// The place among the speaker panel's tiles of the one showing uid (the panel's first is the
// speaker's own); -1 when none does.
int panelTileOf(const KcClassroomProcess* speaker, const QString& uid)
{
    const QList<int> uids = KcLessonProbes::tileUids(stateOf(speaker), QLatin1String(PanelWindow));
    return uids.indexOf(uid.toInt());
}

} // namespace

bool KcEventDriver::Expected::matches(const QString& fromUid, const QJsonObject& event) const
{
    const QJsonObject property = event.value("property").toObject();
    const QJsonValue told = property.value(field);
    // The isBool() test keeps a missing property from passing as false; without it an expected
    // "hand down" would match a hand event that carries no isHandup at all.
    return fromUid == sender && event.value("eventid").toString() == eventId && told.isBool() && told.toBool() == value
           && QString::number(property.value("uid").toVariant().toLongLong()) == subject;
}

KcEventDriver::KcEventDriver(KcClassroomProcess* speaker, const QString& speakerUid, const QList<Listener>& listeners)
    : m_speaker(speaker)
    , m_speakerUid(speakerUid)
    , m_listeners(listeners)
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
    case Kind::SecondHandUp: return QStringLiteral("second listener's hand up");
    case Kind::SecondHandDown: return QStringLiteral("second listener's hand down");
    }
    return QString();
}

// With a single listener the second listener's kinds fall back to the first, so the round keeps
// its length and that listener raises its hand twice. The list must hold at least one listener.
const KcEventDriver::Listener& KcEventDriver::handOf(Kind kind) const
{
    const bool second = (kind == Kind::SecondHandUp || kind == Kind::SecondHandDown) && m_listeners.size() > 1;
    return m_listeners.at(second ? 1 : 0);
}

// A hand event is about its own sender, while interaction and mute events come from the speaker
// and are about the first listener. With speaker 7 and first listener 12, Mute expects sender 7,
// subject 12 and isMuteAudio true.
KcEventDriver::Expected KcEventDriver::expectedOf(Kind kind) const
{
    switch (kind) {
    case Kind::HandUp:
    case Kind::SecondHandUp: return Expected{handOf(kind).uid, HandEvent, "isHandup", true, handOf(kind).uid};
    case Kind::HandDown:
    case Kind::SecondHandDown: return Expected{handOf(kind).uid, HandEvent, "isHandup", false, handOf(kind).uid};
    case Kind::BeginInteraction: return Expected{m_speakerUid, InteractionEvent, "isStart", true, first().uid};
    case Kind::Mute: return Expected{m_speakerUid, RoleEvent, "isMuteAudio", true, first().uid};
    case Kind::Unmute: return Expected{m_speakerUid, RoleEvent, "isMuteAudio", false, first().uid};
    case Kind::EndInteraction: return Expected{m_speakerUid, InteractionEvent, "isStart", false, first().uid};
    }
    return {};
}

KcEventDriver::Press KcEventDriver::press(Kind kind)
{
    // An answer without a true "ok" means the control was not found. Only an explicit false in
    // "enabled" means disabled; an answer that leaves the field out counts as pressed.
    const auto pressed = [](const QJsonObject& answer) {
        if (answer.value("ok") != QJsonValue(true))
            return Press::Missing;
        return answer.value("enabled") == QJsonValue(false) ? Press::Disabled : Press::Pressed;
    };
    switch (kind) {
    case Kind::HandUp:
    case Kind::HandDown:
    case Kind::SecondHandUp:
    case Kind::SecondHandDown: {
        // The tool bar hides itself after a while; a press on the window shows or hides it, as the
        // window last meant it: at most two presses bring it back.
        const KcProbeClient& probe = handOf(kind).process->probe();
        const QJsonObject hand = clickRequest(ListenerWindow, HandButton);
        // The button is tried up to three times, with a press on the window after the first and
        // second miss. A disabled button ends the loop at once, since it was found.
        for (int presses = 0;; ++presses) {
            const Press result = pressed(probe.ask(hand));
            if (result != Press::Missing || presses == 2)
                return result;
            probe.ask(QJsonObject{{"cmd", "click"}, {"window", ListenerWindow}, {"name", ListenerWindowSurface}});
        }
    }
    case Kind::BeginInteraction: {
        // The panel hides itself after a while; its tiles are read once it shows.
        KcLessonProbes::showPanel(*m_speaker);
        const int tile = panelTileOf(m_speaker, m_listeners.first().uid);
        // A tile index of -1 skips the click, and the action counts as missing.
        return tile >= 0 && KcSpeakerPanel::click(m_speaker->probe(), QJsonObject{{"name", ListenerTile}, {"index", tile}})
                       ? Press::Pressed
                       : Press::Missing;
    }
    case Kind::Mute:
    case Kind::Unmute:
        // Both kinds press the same button, so which of the two is meant depends on the order of
        // the round: Unmute has to follow Mute.
        return pressed(m_speaker->probe().ask(clickRequest(InteractionWindow, AudioButton)));
    case Kind::EndInteraction:
        return pressed(m_speaker->probe().ask(clickRequest(InteractionWindow, CloseButton)));
    }
    return Press::Missing;
}

// The receiver depends on the kind: the speaker's classroom is asked about hands, the first
// listener's about the interaction and its muting.
bool KcEventDriver::shownAtReceiver(Kind kind) const
{
    const Listener& first = m_listeners.first();
    switch (kind) {
    case Kind::HandUp:
    case Kind::HandDown:
    case Kind::SecondHandUp:
    case Kind::SecondHandDown: {
        const QJsonObject user = userOf(stateOf(m_speaker), handOf(kind).uid);
        // Compared as JSON values, so an absent user or field equals neither true nor false. A
        // lowered hand thus counts as shown only when the speaker's classroom really reports
        // false.
        return user.value("hand") == QJsonValue(kind == Kind::HandUp || kind == Kind::SecondHandUp);
    }
    case Kind::BeginInteraction:
    case Kind::EndInteraction:
        return stateOf(first.process).value("properties").toObject().value("isInteractiving")
               == QJsonValue(kind == Kind::BeginInteraction);
    case Kind::Mute:
    case Kind::Unmute: {
        const QJsonObject user = userOf(stateOf(first.process), first.uid);
        return user.value("audioMuted") == QJsonValue(kind == Kind::Mute);
    }
    }
    return false;
}

bool KcEventDriver::ready() const
{
    const Kind kind = static_cast<Kind>(m_next % KindCount);
    // Only the hand buttons are checked beforehand; the speaker's actions count as ready at any
    // time.
    if (kind != Kind::HandUp && kind != Kind::HandDown && kind != Kind::SecondHandUp && kind != Kind::SecondHandDown)
        return true;
    const QJsonArray widgets = handOf(kind).process->probe().ask({{"cmd", "widgets"}, {"window", ListenerWindow}}).value("widgets").toArray();
    for (const QJsonValue& widget : widgets) {
        // The first widget of that name decides; when none is listed, the action is not ready.
        if (widget.toObject().value("objectName").toString() == QLatin1String(HandButton))
            return widget.toObject().value("enabled").toBool();
    }
    return false;
}

bool KcEventDriver::atRoundStart() const
{
    return m_next % KindCount == 0;
}

void KcEventDriver::finish()
{
    // An entry whose press did not get through has nothing to show and keeps its false.
    if (!m_actions.isEmpty() && m_actions.last().pressed)
        m_actions.last().shown = shownAtReceiver(m_lastKind);
}

bool KcEventDriver::step(bool force)
{
    const Kind kind = static_cast<Kind>(m_next % KindCount);
    // Taken before the press, so that the message it causes cannot seem older than the action.
    const qint64 atMs = QDateTime::currentMSecsSinceEpoch();
    // Checked before the press, which a disabled control ignores.
    const bool pressedBefore = !m_actions.isEmpty() && m_actions.last().pressed;
    // Read now because the coming press may undo the state in question, as HandDown does with
    // HandUp.
    const bool shownBefore = pressedBefore && shownAtReceiver(m_lastKind);
    const Press result = press(kind);
    // Leaves before anything is stored: the counter and the entries stay as they were, and the
    // next call checks the previous action afresh.
    if (result == Press::Disabled && !force)
        return false;
    if (pressedBefore)
        m_actions.last().shown = shownBefore;
    ++m_next;
    Action action;
    action.name = nameOf(kind);
    action.expected = expectedOf(kind);
    action.atMs = atMs;
    // A forced press on a disabled control is stored as not pressed, so the following step does
    // not look for its effect.
    action.pressed = result == Press::Pressed;
    m_actions.append(action);
    m_lastKind = kind;
    return true;
}

// An empty list means that no difference was found. A missing "hand" or "isInteractiving" reads as
// false and so adds no entry.
QStringList KcEventDriver::finalStateDifferences() const
{
    QStringList differences;
    const QJsonObject speaker = stateOf(m_speaker);
    for (const Listener& listener : m_listeners) {
        if (userOf(speaker, listener.uid).value("hand").toBool())
            differences.append(QStringLiteral("the speaker shows %1's hand raised").arg(listener.uid));
        const QJsonObject own = stateOf(listener.process);
        if (own.value("properties").toObject().value("isInteractiving").toBool())
            differences.append(QStringLiteral("%1 is still in an interaction").arg(listener.uid));
    }
    for (const QJsonValue& value : m_speaker->probe().ask({{"cmd", "widgets"}, {"window", PanelWindow}}).value("widgets").toArray()) {
        const QJsonObject widget = value.toObject();
        // A label counts as a visible badge only when the probe explicitly says it is not hidden
        // and it has text; a missing "hidden" is taken as true.
        if (widget.value("class").toString() == QLatin1String("QLabel") && widget.value("parent").toString() == QLatin1String(ListButton)
            && !widget.value("hidden").toBool(true) && !widget.value("text").toString().isEmpty())
            differences.append(QStringLiteral("the speaker's hand-up badge shows %1").arg(widget.value("text").toString()));
    }
    return differences;
}
