#pragma once

// Reading and driving the classroom programs of a lesson through their probes: windows, tiles,
// users, widgets, the canvas page; for the end-to-end tests of a whole lesson.
#include "kcclassroomprocess.h"
#include "kceventwait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace KcLessonProbes {

inline constexpr char kSpeakerUid[] = "200101";
inline constexpr char kListenerUid[] = "200102";
inline constexpr char kPanelWindow[] = "KcThumbnail";
inline constexpr char kListenerWindow[] = "KcScenarioListenerTeachWindow";
inline constexpr char kHandUpBar[] = "KcRightBar";
inline constexpr char kInteractionWindow[] = "KcInteractiveWidget";
inline constexpr char kWallWindow[] = "KcExtendScreenThumbnail";
inline constexpr char kListButton[] = "KcSpeakerListBtn";
inline constexpr char kUserListWindow[] = "KcUserListWidget";
inline constexpr char kHandUpButton[] = "userHandupBtn";
inline constexpr char kCourseActionPath[] = "api/einteract/courseaction";
inline constexpr char kSpeakerWindow[] = "KcScenarioSpeakerTeachWindow";
inline constexpr char kHomeWindow[] = "KcClassRoomHomeWgt";
inline constexpr char kDialog[] = "KcBaseDialog";
inline constexpr char kCountDownWindow[] = "KcCountTimerWgt";
inline constexpr char kMainScenario[] = "ID_SCENARIO_MAIN";
inline constexpr char kListenerScenario[] = "ID_SCENARIO_LISTENERTEACH";
// Course-action types of a class end: the speaker's class over, a listener classroom leaving.
inline constexpr char kClassOverReport[] = "3";
inline constexpr char kLeaveReport[] = "4";
// The user status of a participant that left the lesson.
inline constexpr int kUserLeft = 2;
// The home screen shows its kicked-off notice a second after it is shown: long enough to see
// whether it comes.
inline constexpr int kKickOffNoticeMs = 5000;
// The whiteboard is a source in the pop-up of the speaker's own tile; its canvas tool bar's pen,
// save and exit buttons share one name, the exit is the third.
inline constexpr char kTileMoreButton[] = "ID_SPEAK_THUMB_MORE";
inline constexpr char kCanvasSourceButton[] = "canvasBtn";
inline constexpr char kCanvasView[] = "KcCanvasView";
inline constexpr char kCanvasExitButton[] = "userExitBtn";
inline constexpr int kCanvasExitIndex = 2;
// A replayed stroke's centre may differ from the drawn one scaled by the rounding of its points.
inline constexpr double kCentreTolerance = 8.0;
// A slow (sanitized) program on a loaded machine: generous, never timed.
inline constexpr int kWaitMs = 60000;

QJsonObject state(const KcClassroomProcess& classroom);

QString dump(const QJsonObject& object);

// The uids shown by the visible tiles of window, in the probe's order.
QList<int> tileUids(const QJsonObject& state, const QString& window);

// The widgets of a top-level window whose text is text.
QJsonArray widgetsWithText(const KcClassroomProcess& classroom, const QString& window, const QString& text);

// The shown (not hidden) badge labels of a window whose parent widget is of class parent, as texts.
QStringList badges(const KcClassroomProcess& classroom, const QString& window, const QString& parent);

// A widget of a window by object name (the first one).
QJsonObject widgetNamed(const KcClassroomProcess& classroom, const QString& window, const QString& name);

// The encoder size of the engine in the lesson's channel, "WxH"; empty when none joined.
QString encoderSize(const KcClassroomProcess& classroom);

// The listener's own audio as its engine holds it (true: muted); undefined before it is known.
QJsonValue ownAudioMuted(const KcClassroomProcess& listener);

// The picture the listener's audio icon shows: "opened", "closed" or empty.
QString audioIcon(const KcClassroomProcess& listener);

// The status of a participant as the classroom manager of classroom holds it; -1 when unknown.
int userStatus(const KcClassroomProcess& classroom, const char* uid);

// The time the speaker's count-down label shows; empty when none.
QString countDown(const KcClassroomProcess& speaker);

// Whether the home screen shows its notice that this classroom was signed in elsewhere.
bool kickOffNoticeShown(const KcClassroomProcess& classroom);

// Whether the classroom's canvas program runs and shows its page.
bool canvasShown(const KcClassroomProcess& classroom);

// Draws a short stroke on the classroom's canvas through its probe; the new stroke's "uid,oid",
// empty when the page did not gain exactly one.
QString drawStroke(const KcClassroomProcess& classroom, int x, int y);

// Whether the classroom shows the shared whiteboard (its "isOnNetCanvas").
bool onNetCanvas(const KcClassroomProcess& classroom);

// The canvas size the classroom's canvas program reported.
QSizeF canvasSize(const KcClassroomProcess& classroom);

// The centre of the stroke's item on the classroom's page; null when it is not there.
QPointF strokeCentre(const KcClassroomProcess& classroom, const QString& key);

// How often the stroke "uid,oid" is on the classroom's canvas page.
int strokesOnPage(const KcClassroomProcess& classroom, const QString& key);

bool click(const KcClassroomProcess& classroom, const QJsonObject& target);

// Whether the classroom's IM client is connected and in the course's group.
bool inCourseGroup(const KcClassroomProcess& classroom);

// The speaker's control panel hides itself after a while, leaving the hand-up bar: a click on the
// bar brings it back, as the teacher's would.
bool showPanel(const KcClassroomProcess& speaker);

// The listener's tool bar hides itself after a while; a press on the window toggles it, as the
// teacher's would.
bool showToolBar(const KcClassroomProcess& listener);

// Presses the listener's hand-up button as a teacher would: the tool bar shown first, pressed
// again when it hid itself in between.
bool pressHandButton(const KcClassroomProcess& listener);

// Confirms the question dialog shown in window (a window of its own or inside the screen's): the
// first button of its button bar (the OK button).
bool confirmDialog(const KcClassroomProcess& classroom, const char* window);

} // namespace KcLessonProbes

// QTRY_* count their pauses, not the time the probe's answers take: these wait by the clock.
#define KC_TRY_VERIFY(expr, message)                                                                                   \
    QVERIFY2(kcWaitFor([&] { return bool(expr); }, KcLessonProbes::kWaitMs), qPrintable(QStringLiteral(#expr " ") + (message)))
#define KC_TRY_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        if (!kcWaitFor([&] { return (actual) == (expected); }, KcLessonProbes::kWaitMs))                                              \
            QCOMPARE(actual, expected);                                                                                \
    } while (false)
