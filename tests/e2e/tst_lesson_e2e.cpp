// A two-classroom lesson through real programs: a speaker and a listener VaronClass (each with its
// own roots, both probes on, one RTC channel folder), the shipped broker configuration and the
// back-end stand-in, driven and read through the programs' probes on two side-by-side screens.
// The steps build on each other and run in order.
#include "kclessonrig.h"
#include "kceventwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

const char kSpeakerUid[] = "200101";
const char kListenerUid[] = "200102";
const char kPanelWindow[] = "KcThumbnail";
const char kListenerWindow[] = "KcScenarioListenerTeachWindow";
const char kHandUpBar[] = "KcRightBar";
const char kInteractionWindow[] = "KcInteractiveWidget";
const char kWallWindow[] = "KcExtendScreenThumbnail";
const char kListButton[] = "KcSpeakerListBtn";
const char kUserListWindow[] = "KcUserListWidget";
const char kHandUpButton[] = "userHandupBtn";
const char kCourseActionPath[] = "api/einteract/courseaction";
// A slow (sanitized) program on a loaded machine: generous, never timed.
constexpr int kWaitMs = 60000;

// QTRY_* count their pauses, not the time the probe's answers take: these wait by the clock.
#define KC_TRY_VERIFY(expr, message)                                                                                   \
    QVERIFY2(kcWaitFor([&] { return bool(expr); }, kWaitMs), qPrintable(QStringLiteral(#expr " ") + (message)))
#define KC_TRY_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        if (!kcWaitFor([&] { return (actual) == (expected); }, kWaitMs))                                                \
            QCOMPARE(actual, expected);                                                                                \
    } while (false)

QJsonObject state(const KcClassroomProcess& classroom)
{
    return classroom.probe().ask({{"cmd", "state"}});
}

QString dump(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)).left(4000);
}

// The uids shown by the visible tiles of window, in the probe's order.
QList<int> tileUids(const QJsonObject& state, const QString& window)
{
    QList<int> uids;
    for (const QJsonValue& tile : state.value("tiles").toArray()) {
        if (tile.toObject().value("window").toString() == window)
            uids.append(tile.toObject().value("uid").toInt(-1));
    }
    return uids;
}

// The widgets of a top-level window whose text is text.
QJsonArray widgetsWithText(const KcClassroomProcess& classroom, const QString& window, const QString& text)
{
    QJsonArray found;
    for (const QJsonValue& widget : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        if (widget.toObject().value("text").toString() == text)
            found.append(widget);
    }
    return found;
}

// The shown (not hidden) badge labels of a window whose parent widget is of class parent, as texts.
QStringList badges(const KcClassroomProcess& classroom, const QString& window, const QString& parent)
{
    QStringList texts;
    for (const QJsonValue& value : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        const QJsonObject widget = value.toObject();
        if (widget.value("class").toString() == QLatin1String("QLabel") && widget.value("parent").toString() == parent
            && !widget.value("hidden").toBool(true) && !widget.value("text").toString().isEmpty())
            texts.append(widget.value("text").toString());
    }
    return texts;
}

// A widget of a window by object name (the first one).
QJsonObject widgetNamed(const KcClassroomProcess& classroom, const QString& window, const QString& name)
{
    for (const QJsonValue& value : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        if (value.toObject().value("objectName").toString() == name)
            return value.toObject();
    }
    return {};
}

// The encoder size of the engine in the lesson's channel, "WxH"; empty when none joined.
QString encoderSize(const KcClassroomProcess& classroom)
{
    for (const QJsonValue& engine : state(classroom).value("rtc").toArray()) {
        if (!engine.toObject().value("joined").toBool())
            continue;
        const QJsonObject encoder = engine.toObject().value("encoder").toObject();
        return QStringLiteral("%1x%2").arg(encoder.value("width").toInt()).arg(encoder.value("height").toInt());
    }
    return QString();
}

// The listener's own audio as its engine holds it (true: muted); undefined before it is known.
QJsonValue ownAudioMuted(const KcClassroomProcess& listener)
{
    for (const QJsonValue& user : state(listener).value("users").toArray()) {
        if (user.toObject().value("uid").toInt() == QString(kListenerUid).toInt())
            return user.toObject().value("audioMuted");
    }
    return QJsonValue::Undefined;
}

// The picture the listener's audio icon shows: "opened", "closed" or empty.
QString audioIcon(const KcClassroomProcess& listener)
{
    for (const QJsonValue& widget : listener.probe().ask({{"cmd", "widgets"}, {"window", kListenerWindow}}).value("widgets").toArray()) {
        const QString style = widget.toObject().value("styleSheet").toString();
        if (style.contains(QLatin1String("ID_AUDIO_OPENED")))
            return QStringLiteral("opened");
        if (style.contains(QLatin1String("ID_AUDIO_CLOSED")))
            return QStringLiteral("closed");
    }
    return QString();
}

bool click(const KcClassroomProcess& classroom, const QJsonObject& target)
{
    QJsonObject request = target;
    request.insert("cmd", "click");
    return classroom.probe().ok(request);
}

// The speaker's control panel hides itself after a while, leaving the hand-up bar: a click on the
// bar brings it back, as the teacher's would.
bool showPanel(const KcClassroomProcess& speaker)
{
    const auto panelShown = [&speaker] { return state(speaker).value("windows").toArray().contains(kPanelWindow); };
    if (panelShown())
        return true;
    return click(speaker, {{"window", kHandUpBar}, {"name", "backwidget"}}) && kcWaitFor(panelShown, kWaitMs);
}

// The listener's tool bar hides itself after a while; a press on the window toggles it, as the
// teacher's would.
bool showToolBar(const KcClassroomProcess& listener)
{
    const auto shown = [&listener] { return widgetNamed(listener, kListenerWindow, kHandUpButton).value("visible").toBool(); };
    for (int i = 0; i < 2 && !shown(); ++i) {
        if (!click(listener, {{"window", kListenerWindow}, {"name", kListenerWindow}}))
            return false;
    }
    return kcWaitFor(shown, kWaitMs);
}

} // namespace

class TstLessonE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothEnterTheCourse();
    void handUpAndDown();
    void interaction();
    void muteOneAndAll();

private:
    // The course-action reports of one type the back end received.
    int reportsOf(const char* type, const char* uid = nullptr) const;

    std::unique_ptr<KcLessonRig> m_rig;
};

void TstLessonE2e::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the two-screen display of the test command");
    m_rig = std::make_unique<KcLessonRig>();
    QVERIFY2(m_rig->start(), qPrintable(m_rig->errorString()));
}

void TstLessonE2e::cleanupTestCase()
{
    if (m_rig)
        m_rig->stop();
}

int TstLessonE2e::reportsOf(const char* type, const char* uid) const
{
    int count = 0;
    for (const QJsonObject& request : m_rig->services().receivedRequests()) {
        const QJsonObject params = request.value("params").toObject();
        if (request.value("path").toString().endsWith(QLatin1String(kCourseActionPath))
            && params.value("sa_action_type").toString() == QLatin1String(type)
            && (!uid || params.value("sa_uid").toString() == QLatin1String(uid)))
            ++count;
    }
    return count;
}

void TstLessonE2e::bothEnterTheCourse()
{
    QVERIFY2(m_rig->enterCourse(), qPrintable(m_rig->errorString()));
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();

    // The speaker's panel: its own tile, then the listener's; the header counts it.
    const QList<int> expectedPanel{QString(kSpeakerUid).toInt(), QString(kListenerUid).toInt()};
    KC_TRY_VERIFY(tileUids(state(speaker), kPanelWindow).mid(0, 2) == expectedPanel, dump(state(speaker)));
    KC_TRY_VERIFY(!widgetsWithText(speaker, kPanelWindow, "1/1").isEmpty(), QString());
    // The listener's main video shows the speaker.
    KC_TRY_VERIFY(tileUids(state(listener), kListenerWindow).contains(QString(kSpeakerUid).toInt()), dump(state(listener)));
    // Both entries reached the back end.
    KC_TRY_COMPARE(reportsOf("2"), 1);
    KC_TRY_COMPARE(reportsOf("1"), 1);
}

void TstLessonE2e::handUpAndDown()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    const QStringList none;
    const QStringList one{QStringLiteral("1")};
    QCOMPARE(badges(speaker, kPanelWindow, kListButton), none);

    QVERIFY(showToolBar(listener));
    QVERIFY(click(listener, {{"window", kListenerWindow}, {"name", kHandUpButton}}));
    KC_TRY_COMPARE(badges(speaker, kPanelWindow, kListButton), one);
    KC_TRY_COMPARE(badges(speaker, kHandUpBar, kHandUpBar), one);
    KC_TRY_COMPARE(reportsOf("5"), 1);

    QVERIFY(showToolBar(listener));
    QVERIFY(click(listener, {{"window", kListenerWindow}, {"name", kHandUpButton}}));
    KC_TRY_COMPARE(badges(speaker, kPanelWindow, kListButton), none);
    KC_TRY_COMPARE(badges(speaker, kHandUpBar, kHandUpBar), none);
    KC_TRY_COMPARE(reportsOf("6"), 1);
}

void TstLessonE2e::interaction()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    QVERIFY2(encoderSize(listener) == QStringLiteral("640x360"), qPrintable(dump(state(listener)) + QString::fromUtf8(listener.logs().right(6000))));

    // The listener's tile is the panel's second.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", "KcVideoItemWidget"}, {"index", 1}}));
    const int listenerUid = QString(kListenerUid).toInt();
    KC_TRY_VERIFY(tileUids(state(speaker), kInteractionWindow).contains(listenerUid), dump(state(speaker)));
    KC_TRY_VERIFY(tileUids(state(speaker), kWallWindow).value(0) == listenerUid, dump(state(speaker)));
    // The listener sends at its HD setting's size; it cannot raise its hand meanwhile.
    KC_TRY_VERIFY(QStringList({"1920x1080", "1280x720"}).contains(encoderSize(listener)), QString());
    KC_TRY_COMPARE(widgetNamed(listener, kListenerWindow, kHandUpButton).value("enabled").toBool(true), false);
    KC_TRY_COMPARE(reportsOf("9"), 1);

    QVERIFY(speaker.probe().ok({{"cmd", "close"}, {"window", kInteractionWindow}}));
    KC_TRY_COMPARE(encoderSize(listener), QStringLiteral("640x360"));
    KC_TRY_COMPARE(reportsOf("10"), 1);
    KC_TRY_VERIFY(!tileUids(state(speaker), kInteractionWindow).contains(listenerUid), QString());
}

void TstLessonE2e::muteOneAndAll()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    // A listener classroom listens with its microphone closed.
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(true));
    QCOMPARE(audioIcon(listener), QStringLiteral("closed"));

    // The audio button of the listener's tile (the speaker's own tile shows none) opens its microphone.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", "ID_AUDIO_BUTTON"}}));
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(false));
    KC_TRY_COMPARE(audioIcon(listener), QStringLiteral("opened"));

    // The user list's mute-all closes it again.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", kListButton}}));
    QString muteAllText;
    KC_TRY_VERIFY(!(muteAllText = [&] {
        for (const QJsonValue& widget : speaker.probe().ask({{"cmd", "widgets"}, {"window", kUserListWindow}}).value("widgets").toArray()) {
            if (widget.toObject().value("parent").toString() == QLatin1String("MuteAllWidget") && !widget.toObject().value("text").toString().isEmpty())
                return widget.toObject().value("text").toString();
        }
        return QString();
    }()).isEmpty(), QString());
    QVERIFY(click(speaker, {{"window", kUserListWindow}, {"name", muteAllText}}));
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(true));
    KC_TRY_COMPARE(audioIcon(listener), QStringLiteral("closed"));
    speaker.probe().ask({{"cmd", "close"}, {"window", kUserListWindow}});
}

QTEST_MAIN(TstLessonE2e)
#include "tst_lesson_e2e.moc"
