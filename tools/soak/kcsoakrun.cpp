/*
 * Puts a lesson of one speaker and two listener classrooms under a timed load of strokes and
 * events, breaks parts of it on a plan, and then judges what arrived, what was stored and what the
 * processes used. run() takes the stages in order: set-up, load, drain, check and the end of the
 * class, and a failed set-up ends it early. Timers drive the load and the faults from inside the
 * nested event loops of waitFor(), so slots can fire while another step is still waiting. The
 * member flags keep those slots apart: they pause strokes and events during a restart and hold the
 * load open until the whiteboard and the speaker are back. Faults that go wrong are only collected
 * on the way and become failures in check().
 */
#include "kcsoakrun.h"

#include "kccanvaspage.h"
#include "kcconnectionlog.h"
#include "kceventdriver.h"
#include "kcimobserver.h"
#include "kclessonfaults.h"
#include "kclessonprobes.h"
#include "kclessonrig.h"
#include "kcresourcesampler.h"
#include "kcsoakconstants.h"
#include "kcsoakreport.h"
#include "kcspeakerpanel.h"
#include "kcstoredbatches.h"
#include "kcstrokedriver.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonObject>
#include <QRectF>
#include <QSettings>
#include <QSizeF>

#include <cstdio>

namespace {

using namespace KcSoak;

constexpr int StartTimeoutMs = 180000;
constexpr int CanvasTimeoutMs = 120000;
constexpr int ObserverTimeoutMs = 30000;
constexpr int ClassOverMs = 60000;
// The speaker closes its whiteboard this long after the listener's canvas program was killed, and
// opens it again as long after that.
constexpr int ReopenStepMs = 2000;
// Steps an event waits for its control to be usable before it is pressed all the same.
constexpr int MaxNotReadySteps = 20;

const char TileMoreButton[] = "ID_SPEAK_THUMB_MORE";
const char CanvasSourceButton[] = "canvasBtn";
// The net canvas tool bar's pen, save and exit buttons share one name: the exit is the third.
const char CanvasExitButton[] = "userExitBtn";
// Counted from 0, so 2 picks the third button of that name.
constexpr int CanvasExitIndex = 2;
const char ClassOverButton[] = "KcSPeakerClassOverBtn";
const char MainScenario[] = "ID_SCENARIO_MAIN";
constexpr int SpeakerType = 1;
constexpr int ListenerType = 2;
// The status restartSpeaker() waits for at both listeners before it starts the speaker's program
// again.
constexpr int UserLeft = 2;

// These names are the keys of the resource figures: the same string has to be used when a process
// is followed, settled, held to the limits and given its expected number of ends.
const char SpeakerClass[] = "speaker VaronClass";
const char ListenerClass[] = "listener VaronClass";
const char SecondListenerClass[] = "second listener VaronClass";
const char SpeakerCanvas[] = "speaker VaronCanvas";
const char ListenerCanvas[] = "listener VaronCanvas";
const char SecondListenerCanvas[] = "second listener VaronCanvas";
const char Services[] = "classroom-services";

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Only a JSON true counts. An empty answer, a missing "ok", the number 1 or the string "true" all
// compare unequal and read as a refusal.
bool answered(const QJsonObject& answer)
{
    return answer.value("ok") == QJsonValue(true);
}

// The canvas size the classroom's canvas program reported to it; empty when unknown.
QSize canvasSize(const KcClassroomProcess& classroom)
{
    // Going through QVariant takes the sizes as numbers or as strings of digits. A missing
    // property becomes 0, which makes the QSize empty, and drain() then settles for a stroke's
    // presence without comparing its place.
    const QJsonObject properties = classroom.probe().ask({{"cmd", "state"}}).value("properties").toObject();
    return QSize(properties.value("canvasWidth").toVariant().toInt(), properties.value("canvasHeight").toVariant().toInt());
}

} // namespace

KcSoakRun::KcSoakRun(const KcSoakOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_plan(KcFaultPlan::make(options.minutes * 60000, options.brokerRestarts))
    , m_report(std::make_unique<KcSoakReport>())
{
    // The timers are only wired here and started in load(). The sampling slot uses m_resources,
    // which exists only after setUp() has succeeded, so none of them may be started earlier.
    connect(&m_strokeTimer, &QTimer::timeout, this, &KcSoakRun::drawStrokes);
    connect(&m_eventTimer, &QTimer::timeout, this, &KcSoakRun::stepEvents);
    connect(&m_sampleTimer, &QTimer::timeout, this, [this] { m_resources->sample(); });
}

// Defaulted here rather than in the class, because destroying a std::unique_ptr needs the complete
// type it points to, and the includes above provide those.
KcSoakRun::~KcSoakRun() = default;

void KcSoakRun::progress(const QString& line) const
{
    // m_startedAtMs stays 0 until load() begins, so every line printed during set-up shows 0 s;
    // later lines count from the start of the load.
    const qint64 at = m_startedAtMs ? (now() - m_startedAtMs) / 1000 : 0;
    std::fprintf(stderr, "soak [%4lld s] %s\n", static_cast<long long>(at), qPrintable(line));
    std::fflush(stderr);
}

std::atomic<bool> KcSoakRun::s_stopAsked{false};

// Does nothing but store to an atomic, so another thread may call it. The run notices at the next
// look in waitFor(); drain() and endClass() are then skipped, while check() still reports what
// there is and the run counts as failed.
void KcSoakRun::askToStop()
{
    s_stopAsked = true;
}

// Returns true as soon as done() holds, and false at the deadline or when a stop is asked for.
// done() is tested before the deadline, so a condition met during the last pause still counts, and
// one that already holds returns without any pause. Each pause runs an event loop in which the
// other timers fire; a caller must therefore set its flags before it waits.
bool KcSoakRun::waitFor(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    const qint64 deadline = now() + timeoutMs;
    while (!done()) {
        if (now() >= deadline || s_stopAsked)
            return false;
        QEventLoop loop;
        QTimer::singleShot(pollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The pointers are borrowed: the rig and m_secondListener keep the processes. Neither this list
// nor classrooms() may be asked for before setUp() has made the second listener, which would stand
// in it as null.
QList<KcClassroomProcess*> KcSoakRun::listeners() const
{
    return {&m_rig->listener(), m_secondListener.get()};
}

QList<KcClassroomProcess*> KcSoakRun::classrooms() const
{
    return {&m_rig->speaker(), &m_rig->listener(), m_secondListener.get()};
}

// Returns the exit code: 0 when no check failed, otherwise 1. After a failed set-up only what was
// already made is stopped, hence the null tests. check() has to come before endClass(), because it
// reads the canvases' open pages and the classrooms' state, which sending everyone home would take
// away.
int KcSoakRun::run()
{
    progress(QStringLiteral("%1 minutes, %2 broker restarts").arg(m_options.minutes).arg(m_options.brokerRestarts));
    if (!setUp()) {
        if (m_secondListener)
            m_secondListener->stop();
        if (m_rig)
            m_rig->stop();
        return 1;
    }
    load();
    if (!s_stopAsked)
        drain();
    check();
    if (!s_stopAsked)
        endClass();
    if (s_stopAsked)
        m_report->fail(QStringLiteral("run"), QStringLiteral("stopped before its end"));
    m_secondListener->stop();
    m_rig->stop();
    return m_report->failed() ? 1 : 0;
}

// Each step needs the one before it: the classrooms enter the course, the speaker names the room,
// the whiteboard opens in it, and only then are the observer and the drivers made. On false the
// reason is already in the report, and run() does the stopping.
bool KcSoakRun::setUp()
{
    m_rig = std::make_unique<KcLessonRig>(m_options.folder);
    // The first listener classroom shows on a screen of another size, so that strokes travel
    // between canvases of different sizes.
    const QString smallDisplay = qEnvironmentVariable("KC_SMALL_DISPLAY");
    if (!smallDisplay.isEmpty())
        m_rig->setDisplay(QStringLiteral("listener"), smallDisplay);
    else
        progress(QStringLiteral("no second display (KC_SMALL_DISPLAY): every classroom shows on one screen size"));
    progress(QStringLiteral("starting the lesson in %1").arg(m_rig->folder()));
    if (!m_rig->start(StartTimeoutMs)) {
        m_report->fail(QStringLiteral("lesson set-up"), m_rig->errorString());
        return false;
    }
    m_secondListener = m_rig->newClassroom(QStringLiteral("listener2"), QString::fromLatin1(KcLessonRig::SecondListenerDevice));
    if (!m_secondListener->start() || !m_secondListener->waitForHome(StartTimeoutMs)) {
        m_report->fail(QStringLiteral("lesson set-up"), m_secondListener->errorString());
        return false;
    }
    // Kept in a member because restartSpeaker() has to bring the speaker back into the same
    // course.
    m_course = KcLessonRig::runningCourse(true);
    if (!m_rig->enter(m_rig->speaker(), QString::fromLatin1(KcLessonRig::SpeakerUid), SpeakerType, m_course)
        || !m_rig->enter(m_rig->listener(), QString::fromLatin1(KcLessonRig::ListenerUid), ListenerType, m_course)
        || !m_rig->enter(*m_secondListener, QString::fromLatin1(KcLessonRig::SecondListenerUid), ListenerType, m_course)) {
        m_report->fail(QStringLiteral("lesson set-up"), m_rig->errorString());
        return false;
    }
    progress(QStringLiteral("the three classrooms are in the course"));
    m_faults = std::make_unique<KcLessonFaults>(m_rig.get());
    // The speaker's course id is used twice as the room: the observer listens to it, and check()
    // loads its stored batches. An empty one would leave both without a subject, so set-up ends
    // here.
    m_room = m_rig->speaker().probe().ask({{"cmd", "state"}}).value("properties").toObject().value("courseid").toString();
    if (m_room.isEmpty()) {
        m_report->fail(QStringLiteral("lesson set-up"), QStringLiteral("the speaker names no course"));
        return false;
    }
    if (!openWhiteboard()) {
        m_report->fail(QStringLiteral("whiteboard"), QStringLiteral("the speaker's whiteboard did not open on every canvas"));
        return false;
    }

    // The observer signs in with the whiteboard relays' broker account, which the classrooms'
    // relay settings hold.
    QSettings relay(m_rig->listener().programFolder() + QStringLiteral("/wbrelay.ini"), QSettings::IniFormat);
    // Started before load() presses the first event, since an event's arrival is judged by the
    // messages this observer collected.
    m_observer = std::make_unique<KcImObserver>();
    QString error;
    if (!m_observer->start(m_rig->broker().host(), m_rig->broker().port(), relay.value("wbrelay/brokerUser").toString(),
                           relay.value("wbrelay/brokerPassword").toString(), m_room,
                           m_rig->folder() + QStringLiteral("/observer"), ObserverTimeoutMs, &error)) {
        m_report->fail(QStringLiteral("lesson set-up"), error);
        return false;
    }

    m_speakerStrokes = std::make_unique<KcStrokeDriver>(QStringLiteral("speaker"), QString(KcLessonRig::SpeakerUid).toInt());
    m_listenerStrokes = std::make_unique<KcStrokeDriver>(QStringLiteral("listener"), QString(KcLessonRig::ListenerUid).toInt());
    m_events = std::make_unique<KcEventDriver>(
            &m_rig->speaker(), QString(KcLessonRig::SpeakerUid),
            QList<KcEventDriver::Listener>{{&m_rig->listener(), QString(KcLessonRig::ListenerUid)},
                                           {m_secondListener.get(), QString(KcLessonRig::SecondListenerUid)}});
    m_resources = std::make_unique<KcResourceSampler>();
    KcLessonRig* rig = m_rig.get();
    KcClassroomProcess* second = m_secondListener.get();
    // Each process is followed through a function that looks up its pid, not through a number,
    // because the speaker, the canvas programs and the services get new pids when they are started
    // again. The captured pointers stay valid since the rig and the second listener are not
    // replaced after set-up.
    m_resources->follow(SpeakerClass, [rig] { return rig->speaker().pid(); });
    m_resources->follow(ListenerClass, [rig] { return rig->listener().pid(); });
    m_resources->follow(SecondListenerClass, [second] { return second->pid(); });
    m_resources->follow(SpeakerCanvas, [rig] { return rig->speaker().canvasPid(); });
    m_resources->follow(ListenerCanvas, [rig] { return rig->listener().canvasPid(); });
    m_resources->follow(SecondListenerCanvas, [second] { return second->canvasPid(); });
    m_resources->follow(Services, [rig] { return rig->services().processId(); });
    return true;
}

// The tests run from cheap to dear and stop at the first that fails, so no canvas probe is asked
// without a running canvas program. An empty "items" array is enough, as a new whiteboard has no
// strokes; an answer without the array means the view is not there yet.
bool KcSoakRun::canvasReady(const KcClassroomProcess& classroom) const
{
    return classroom.canvasPid() > 0
           && classroom.canvasProbe().ask({{"cmd", "items"}, {"view", CanvasView}}).value("items").isArray()
           && KcLessonProbes::onNetCanvas(classroom);
}

bool KcSoakRun::everyCanvasReady() const
{
    for (const KcClassroomProcess* classroom : classrooms()) {
        if (!canvasReady(*classroom))
            return false;
    }
    return true;
}

// Used for the first opening and after both canvas restarts. It can take up to CanvasTimeoutMs,
// two minutes, with other timers firing meanwhile, so both restarts take the canvases out of the
// stroke drawing before they call it.
bool KcSoakRun::openWhiteboard()
{
    // The whiteboard is a source of the speaker's own tile (the panel's first), in its pop-up.
    const KcProbeClient& probe = m_rig->speaker().probe();
    // The first click brings up the pop-up that holds the second button, so the order matters, and
    // a failed first click skips the second.
    if (!KcSpeakerPanel::click(probe, {{"name", TileMoreButton}, {"index", 0}})
        || !KcSpeakerPanel::click(probe, {{"name", CanvasSourceButton}})) {
        progress(QStringLiteral("the speaker's tile offers no whiteboard"));
        return false;
    }
    if (!waitFor([this] { return everyCanvasReady(); }, CanvasTimeoutMs)) {
        progress(QStringLiteral("the canvas programs did not show the whiteboard (pids %1, %2, %3)")
                         .arg(m_rig->speaker().canvasPid())
                         .arg(m_rig->listener().canvasPid())
                         .arg(m_secondListener->canvasPid()));
        return false;
    }
    return true;
}

void KcSoakRun::load()
{
    const int runMs = m_options.minutes * 60000;
    // Set before any timer starts: the slots measure the run's time from it, and the planned fault
    // times count from about the same moment.
    m_startedAtMs = now();
    m_resources->start();
    progress(QStringLiteral("loaded run begins: strokes every %1 ms on two canvases, an event every %2 ms")
                     .arg(StrokeIntervalMs)
                     .arg(ActionIntervalMs));
    m_strokeTimer.start(StrokeIntervalMs);
    m_eventTimer.start(ActionIntervalMs);
    m_sampleTimer.start(MemorySampleMs);
    // Passing this as context ties each shot to the object's life. The index is captured by value,
    // as the loop variable is gone by the time the shot fires.
    for (int i = 0; i < m_plan.brokerRestartsMs.size(); ++i)
        QTimer::singleShot(m_plan.brokerRestartsMs.at(i), this, [this, i] { restartBroker(i); });
    QTimer::singleShot(m_plan.serviceRefusalMs, this, &KcSoakRun::refuseService);
    QTimer::singleShot(m_plan.canvasKillMs, this, &KcSoakRun::killCanvas);
    QTimer::singleShot(m_plan.backEndRestartMs, this, &KcSoakRun::restartBackEnd);
    // Only marks the restart as due. stepEvents() carries it out at the next start of a round,
    // since a restart in the middle of one would leave an event half played.
    QTimer::singleShot(m_plan.speakerRestartMs, this, [this] { m_speakerRestartDue = true; });
    // The run ends once its time is up, every fault has been undone and the events are at the end
    // of a round (every hand down, no interaction open).
    waitFor([this, runMs] {
        return now() - m_startedAtMs >= runMs && m_rig->broker().isRunning() && m_rig->services().isRunning()
               && !m_reopening && !m_speakerRestartDue && !m_speakerRestarting && m_events->atRoundStart();
    }, runMs + 2 * CanvasTimeoutMs + StartTimeoutMs + SpeakerReturnMs, 250);
    // One more sample while the load is still on, so that the figures reach to its very end and
    // not just to the last timer tick.
    m_resources->sample();
    m_strokeTimer.stop();
    m_eventTimer.stop();
    m_sampleTimer.stop();
    m_events->finish();
    progress(QStringLiteral("loaded run over"));
}

// m_busy is shared with stepEvents(): should a probe call let timers run, the slot fired inside it
// returns at once instead of mixing its own commands in. A skipped tick is not made up for. A
// stroke that could not be drawn is only printed, and drawing goes on at the next tick.
void KcSoakRun::drawStrokes()
{
    if (m_busy || m_speakerRestarting)
        return;
    m_busy = true;
    QString error;
    if (m_speakerCanvasUp && !m_speakerStrokes->drawNext(m_rig->speaker().canvasProbe(), &error))
        progress(error);
    if (m_listenerCanvasUp && !m_listenerStrokes->drawNext(m_rig->listener().canvasProbe(), &error))
        progress(error);
    m_busy = false;
}

void KcSoakRun::stepEvents()
{
    if (m_busy || m_speakerRestarting)
        return;
    // Tested before the run's time, so a restart that is due still happens when the time is
    // already up; load() waits for it.
    if (m_speakerRestartDue && m_events->atRoundStart()) {
        m_events->finish();
        restartSpeaker();
        return;
    }
    // Past its time the run only completes the round it is in.
    if (now() - m_startedAtMs >= m_options.minutes * 60000 && m_events->atRoundStart())
        return;
    // A control a person could not use (a listener's hand while its classroom finds the back end
    // unreachable) is waited for, though not for ever.
    if (!m_events->ready() && ++m_notReadySteps <= MaxNotReadySteps)
        return;
    m_busy = true;
    // A false result means nothing was pressed and the same event is still to come. It adds to the
    // same count, so a control that keeps flickering also ends in a forced press.
    if (!m_events->step(m_notReadySteps > MaxNotReadySteps)) {
        // Its control turned unusable between the look and the press.
        ++m_notReadySteps;
        m_busy = false;
        return;
    }
    // Back to 0 only after a step went through, which gives each event its own allowance of
    // waiting.
    m_notReadySteps = 0;
    const KcEventDriver::Action action = m_events->actions().last();
    if (!action.pressed)
        progress(QStringLiteral("\"%1\": its control was not there").arg(action.name));
    m_busy = false;
}

// index only serves the message. If the kill fails, no start is scheduled, because the broker was
// not taken down. The outage is timed by a single shot and not by a wait, so strokes and events go
// on while the broker is away.
void KcSoakRun::restartBroker(int index)
{
    QString error;
    progress(QStringLiteral("broker killed (%1 of %2)").arg(index + 1).arg(m_plan.brokerRestartsMs.size()));
    if (!m_faults->killBroker(&error)) {
        m_faultErrors.append(error);
        return;
    }
    QTimer::singleShot(BrokerDownMs, this, [this] {
        QString error;
        if (!m_faults->restartBroker(&error))
            m_faultErrors.append(error);
        progress(QStringLiteral("broker started again"));
    });
}

// The shot that ends the refusal is set even when turning it on reported an error, so the service
// is told to serve again in either case.
void KcSoakRun::refuseService()
{
    QString error;
    progress(QStringLiteral("the whiteboard service refuses for %1 s").arg(ServiceRefusalMs / 1000));
    if (!m_faults->setServiceRefusing(true, &error))
        m_faultErrors.append(error);
    QTimer::singleShot(ServiceRefusalMs, this, [this] {
        QString error;
        if (!m_faults->setServiceRefusing(false, &error))
            m_faultErrors.append(error);
        progress(QStringLiteral("the whiteboard service serves again"));
    });
}

// The new services process is settled under its name once it is back, as checkProcesses() later
// expects one change of it.
void KcSoakRun::restartBackEnd()
{
    progress(QStringLiteral("the back end killed"));
    m_faults->killBackEnd();
    QTimer::singleShot(BackEndDownMs, this, [this] {
        QString error;
        if (!m_faults->restartBackEnd(&error))
            m_faultErrors.append(error);
        progress(QStringLiteral("the back end started again on its port"));
        settled({Services});
    });
}

void KcSoakRun::killCanvas()
{
    // Both flags are set before the kill: the first keeps drawStrokes() off a canvas that is gone,
    // the second keeps load() from ending before the whiteboard is open again.
    m_listenerCanvasUp = false;
    m_reopening = true;
    const qint64 pid = m_faults->killListenerCanvas();
    progress(QStringLiteral("the listener's canvas program (pid %1) killed").arg(pid));
    // Without a pid the error is noted, but the reopening still follows, as that is what clears
    // m_reopening.
    if (pid <= 0)
        m_faultErrors.append(QStringLiteral("the listener had no canvas program to kill"));
    QTimer::singleShot(ReopenStepMs, this, &KcSoakRun::reopenCanvas);
}

// Second of three steps: the kill at 0 ms, the closing at 2000 ms and the opening at 4000 ms,
// which may then take up to two minutes. Events go on meanwhile; only the strokes on both canvases
// pause. A closing that fails is noted and the opening is tried all the same.
void KcSoakRun::reopenCanvas()
{
    // The speaker closes the whiteboard and opens it again: the listener's classroom starts its
    // canvas program anew, which replays the room's history.
    m_speakerCanvasUp = false;
    const bool closed = answered(m_rig->speaker().canvasProbe().ask(
            {{"cmd", "click"}, {"button", CanvasExitButton}, {"index", CanvasExitIndex}}));
    if (!closed)
        m_faultErrors.append(QStringLiteral("the speaker's whiteboard did not close"));
    QTimer::singleShot(ReopenStepMs, this, [this] {
        const bool opened = openWhiteboard();
        // Cleared before the result is looked at, so that a failed opening does not hold load() to
        // its time limit. The canvas flags stay false in that case, and no strokes are drawn
        // unless the speaker's restart sets them again.
        m_reopening = false;
        if (!opened) {
            m_faultErrors.append(QStringLiteral("the whiteboard did not open again after the canvas program was killed"));
            return;
        }
        // What the drivers remember belongs to the pages before the closing, so it is dropped
        // before the flags let drawing resume.
        m_speakerStrokes->forgetPage();
        m_listenerStrokes->forgetPage();
        m_speakerCanvasUp = true;
        m_listenerCanvasUp = true;
        progress(QStringLiteral("the whiteboard is open again on every canvas"));
        settled({ListenerCanvas});
    });
}

void KcSoakRun::restartSpeaker()
{
    // Between two rounds of events (every hand down, no interaction open): the speaker's program
    // dies, the listeners see it gone, it is started again, enters the course and opens the
    // whiteboard, which its new canvas program fills with the whole room.
    m_speakerRestartDue = false;
    // Set before the first wait below. The waits let the other timers fire, and this flag makes
    // drawStrokes() and stepEvents() return at once and load() stay open.
    m_speakerRestarting = true;
    m_speakerCanvasUp = false;
    m_listenerCanvasUp = false;
    const qint64 from = now();
    KcClassroomProcess& speaker = m_rig->speaker();
    const QString speakerUid = QString::fromLatin1(KcLessonRig::SpeakerUid);
    progress(QStringLiteral("the speaker's program killed"));
    speaker.kill();
    // Every failed step leaves through here. Clearing m_speakerRestarting lets the run go on and
    // end; the canvas flags stay false, and no absence is recorded, so check() also reports that
    // the speaker's program was not started again.
    const auto fail = [this](const QString& why) {
        m_faultErrors.append(QStringLiteral("speaker restart: ") + why);
        m_speakerRestarting = false;
    };
    // The way back begins only when both listeners show the speaker as gone. A quicker start could
    // bring it back before they had noticed, and the departure would go untested.
    const bool seenGone = waitFor([&] {
        for (const KcClassroomProcess* listener : listeners()) {
            if (KcLessonProbes::userStatus(*listener, KcLessonRig::SpeakerUid) != UserLeft)
                return false;
        }
        return true;
    }, SpeakerReturnMs);
    if (!seenGone)
        return fail(QStringLiteral("the listeners did not see the speaker leave"));
    if (!speaker.start() || !speaker.waitForHome(SpeakerReturnMs, ++m_speakerHomes))
        return fail(speaker.errorString());
    if (!m_rig->enter(speaker, speakerUid, SpeakerType, m_course))
        return fail(m_rig->errorString());
    // Entering the course is not enough: events may resume only once the speaker is in the course
    // group again.
    if (!waitFor([&] { return KcLessonProbes::inCourseGroup(speaker); }, SpeakerReturnMs))
        return fail(QStringLiteral("the speaker did not join the course group again"));
    if (!openWhiteboard())
        return fail(QStringLiteral("the whiteboard did not open again"));
    m_speakerStrokes->forgetPage();
    m_listenerStrokes->forgetPage();
    // Recorded only after the whole way back succeeded, as the span from the kill to the open
    // whiteboard. check() uses these spans to count the restarts, to excuse the speaker's own
    // messages and to tell which events met a complete lesson.
    m_speakerAway.append({from, now()});
    m_speakerCanvasUp = true;
    m_listenerCanvasUp = true;
    m_speakerRestarting = false;
    progress(QStringLiteral("the speaker is back in the lesson after %1 s").arg((now() - from) / 1000));
    settled({SpeakerClass, SpeakerCanvas});
}

void KcSoakRun::settled(const QStringList& names)
{
    // Sampled first, so that a process started since the last sample has its life to mark.
    m_resources->sample();
    for (const QString& name : names)
        m_resources->settle(name);
}

void KcSoakRun::drain()
{
    // Every stroke drawn is on every other page where its points put it (a stroke's later points
    // may come in a later batch), or the time is up.
    const QSize speakerCanvas = canvasSize(m_rig->speaker());
    const QSize listenerCanvas = canvasSize(m_rig->listener());
    const QSize secondCanvas = canvasSize(*m_secondListener);
    // Compares centres after scaling. A stroke with x 100 and width 40 has its centre at 120; from
    // a canvas 800 wide to one 1200 wide it is expected at 120 * 1200 / 800 = 180, give or take
    // CentreTolerance. With either canvas size unknown, being on the page is enough.
    const auto arrived = [](const KcStrokeDriver::Drawn& drawn, const KcCanvasPage& otherPage, const QSize& from,
                            const QSize& to) {
        if (otherPage.count(drawn.key) == 0)
            return false;
        if (from.isEmpty() || to.isEmpty())
            return true;
        const QRectF own(drawn.geometry.value("x").toDouble(), drawn.geometry.value("y").toDouble(),
                         drawn.geometry.value("width").toDouble(), drawn.geometry.value("height").toDouble());
        const QPointF expected(own.center().x() * to.width() / from.width(), own.center().y() * to.height() / from.height());
        const QPointF actual = otherPage.geometry(drawn.key).center();
        return qAbs(actual.x() - expected.x()) <= KcSoak::CentreTolerance
               && qAbs(actual.y() - expected.y()) <= KcSoak::CentreTolerance;
    };
    // The pages are read anew at each poll, and a page that cannot be read counts as not there
    // yet. The second listener draws nothing, so only two drawers are followed, each on the two
    // pages that are not its own.
    const auto allThere = [&] {
        KcCanvasPage speakerPage;
        KcCanvasPage listenerPage;
        KcCanvasPage secondPage;
        if (!speakerPage.read(m_rig->speaker().canvasProbe()) || !listenerPage.read(m_rig->listener().canvasProbe())
            || !secondPage.read(m_secondListener->canvasProbe()))
            return false;
        for (const KcStrokeDriver::Drawn& drawn : m_speakerStrokes->drawn()) {
            if (!arrived(drawn, listenerPage, speakerCanvas, listenerCanvas)
                || !arrived(drawn, secondPage, speakerCanvas, secondCanvas))
                return false;
        }
        for (const KcStrokeDriver::Drawn& drawn : m_listenerStrokes->drawn()) {
            if (!arrived(drawn, speakerPage, listenerCanvas, speakerCanvas)
                || !arrived(drawn, secondPage, listenerCanvas, secondCanvas))
                return false;
        }
        return true;
    };
    const qint64 from = now();
    // The outcome is only printed, since check() judges the pages itself. The wait after it has a
    // condition that never holds, so it lasts the full DeliveryMs unless a stop is asked for.
    const bool complete = waitFor(allThere, DrainMs, DrainPollMs);
    progress(QStringLiteral("pages %1 after %2 s").arg(complete ? QStringLiteral("complete") : QStringLiteral("still incomplete"))
                     .arg((now() - from) / 1000));
    // Events sent during the last outage are asked for again and arrive.
    waitFor([] { return false; }, DeliveryMs);
}

// True only if the speaker was present, the broker up and all three classrooms and the observer
// connected from a settling time before the event until its delivery time was over. A false does
// not excuse a lost event; it only drops the demand that the event showed before the next one.
bool KcSoakRun::allConnectedAround(qint64 atMs) const
{
    // An overlap test. If settling took 5 s and delivery 10 s, an absence from 100 s to 160 s
    // would rule out events pressed from 90 s to 165 s.
    for (const auto& away : m_speakerAway) {
        if (away.first <= atMs + DeliveryMs && away.second >= atMs - ConnectedSettleMs)
            return false;
    }
    if (m_faults->brokerDownAt(atMs - ConnectedSettleMs, atMs + DeliveryMs))
        return false;
    for (const KcClassroomProcess* classroom : classrooms()) {
        KcConnectionLog log;
        log.load(KcConnectionLog::pathFor(classroom->dataRoot()));
        if (!log.connectedThrough(atMs, atMs + DeliveryMs, ConnectedSettleMs))
            return false;
    }
    return m_observer->connections().connectedThrough(atMs, atMs + DeliveryMs, ConnectedSettleMs);
}

void KcSoakRun::check()
{
    const qint64 runMs = now() - m_startedAtMs;
    // The moments of the kill and of the return; 0 stands for one that did not happen and is
    // printed as -1.
    const QPair<qint64, qint64> backEnd = m_faults->backEndOutage();
    m_report->note(QStringLiteral("ran %1 s under load; broker restarted %2 times; whiteboard service refused for %3 s; "
                                  "listener's canvas program killed after %4 s; back end killed after %5 s and back %6 s "
                                  "later; speaker's program killed %7 time(s)")
                           .arg(runMs / 1000)
                           .arg(m_faults->brokerRestarts())
                           .arg((m_faults->serviceOutage().second - m_faults->serviceOutage().first) / 1000)
                           .arg((m_faults->canvasKilledAtMs() - m_startedAtMs) / 1000)
                           .arg(backEnd.first ? (backEnd.first - m_startedAtMs) / 1000 : -1)
                           .arg(backEnd.second ? (backEnd.second - backEnd.first) / 1000 : -1)
                           .arg(m_speakerAway.size()));
    for (const QString& error : qAsConst(m_faultErrors))
        m_report->fail(QStringLiteral("fault injection"), error);
    // A run too short to reach the planned restart is not blamed for leaving it out.
    if (m_plan.backEndRestartMs < m_options.minutes * 60000 && backEnd.second == 0)
        m_report->fail(QStringLiteral("fault injection"), QStringLiteral("the back end was not killed and started again"));
    if (m_speakerAway.isEmpty())
        m_report->fail(QStringLiteral("fault injection"), QStringLiteral("the speaker's program was not started again"));

    KcCanvasPage speakerPage;
    KcCanvasPage listenerPage;
    KcCanvasPage secondPage;
    KcStoredBatches batches;
    QString error;
    if (!speakerPage.read(m_rig->speaker().canvasProbe()) || !listenerPage.read(m_rig->listener().canvasProbe())
        || !secondPage.read(m_secondListener->canvasProbe()))
        m_report->fail(QStringLiteral("final pages"), QStringLiteral("a canvas probe gave no page"));
    if (!batches.load(m_rig->services().baseUrl(), m_room, &error))
        m_report->fail(QStringLiteral("stored batches"), error);
    const QSize speakerCanvas = canvasSize(m_rig->speaker());
    const QSize listenerCanvas = canvasSize(m_rig->listener());
    const QSize secondCanvas = canvasSize(*m_secondListener);
    // Three checks for each of the two drawers: the other drawer's page, the second listener's
    // page and its own. Page and canvas size have to belong to the same classroom, or the points
    // would be scaled wrongly.
    for (const KcStrokeDriver* drawer : {m_speakerStrokes.get(), m_listenerStrokes.get()}) {
        const bool speakerDrew = drawer == m_speakerStrokes.get();
        m_report->checkStrokes(*drawer, speakerDrew ? listenerPage : speakerPage,
                               speakerDrew ? QStringLiteral("listener") : QStringLiteral("speaker"),
                               speakerDrew ? listenerCanvas : speakerCanvas, batches, m_startedAtMs);
        m_report->checkStrokes(*drawer, secondPage, QStringLiteral("second listener"), secondCanvas, batches, m_startedAtMs);
        // Its own program was started anew during the run and replayed the room, its own strokes too.
        m_report->checkStrokes(*drawer, speakerDrew ? speakerPage : listenerPage, QString(),
                               speakerDrew ? speakerCanvas : listenerCanvas, batches, m_startedAtMs);
    }
    m_report->checkBatches(batches);
    m_observer->save(m_rig->folder() + QStringLiteral("/observer/messages.jsonl"));
    m_report->checkEvents(m_events->actions(), m_observer->messages(),
                          [this](const KcEventDriver::Action& action) { return allConnectedAround(action.atMs); },
                          m_events->finalStateDifferences(), [this](const KcImObserver::Message& message) {
                              // What the speaker sent of itself while it entered the course again.
                              for (const auto& away : m_speakerAway) {
                                  // The span is stretched by DeliveryMs past the return, as
                                  // messages sent while entering may still be on their way then.
                                  if (message.sender == QLatin1String(KcLessonRig::SpeakerUid) && message.atMs >= away.first
                                      && message.atMs <= away.second + DeliveryMs)
                                      return true;
                              }
                              return false;
                          });

    // The speaker counts both listener classrooms present.
    KcLessonProbes::showPanel(m_rig->speaker());
    // The panel is shown first because the count is read from its widgets' text. The two status
    // values are added as details whether or not the count is right.
    const bool counted = waitFor([this] {
        return !KcLessonProbes::widgetsWithText(m_rig->speaker(), KcLessonProbes::kPanelWindow, QStringLiteral("2/2")).isEmpty();
    }, DeliveryMs);
    QStringList present;
    for (const QString& uid : {QString(KcLessonRig::ListenerUid), QString(KcLessonRig::SecondListenerUid)})
        present.append(QStringLiteral("%1: status %2").arg(uid).arg(KcLessonProbes::userStatus(m_rig->speaker(), qPrintable(uid))));
    m_report->check(QStringLiteral("the speaker counts both listener classrooms"), counted,
                    counted ? QStringLiteral("2/2") : QStringLiteral("not 2/2"), present);

    // The back-end stand-in keeps every stroke batch and message it was given, as the relay
    // store does: its memory grows with the lesson by design, and its sockets follow its clients'
    // connection pools, filling again after its restart.
    m_report->checkResources(*m_resources,
                             {SpeakerClass, ListenerClass, SecondListenerClass, SpeakerCanvas, ListenerCanvas,
                              SecondListenerCanvas, Services},
                             {Services});

    // Looks at what is running now, so a program that was killed and started again is not listed.
    // The broker is not among the followed processes, which makes this the place where its absence
    // shows.
    QStringList endedBadly;
    for (const KcClassroomProcess* classroom : classrooms()) {
        if (!classroom->isRunning())
            endedBadly.append(classroom->folder() + QStringLiteral(": its classroom program is gone"));
    }
    if (!m_rig->services().isRunning())
        endedBadly.append(QStringLiteral("classroom-services is gone"));
    if (!m_rig->broker().isRunning())
        endedBadly.append(QStringLiteral("the broker is gone"));
    // The speaker's figures come from restarts that succeeded, not from the plan, and the services
    // count only if they came back.
    m_report->checkProcesses(*m_resources,
                             {{ListenerCanvas, 1}, {SpeakerClass, int(m_speakerAway.size())},
                              {SpeakerCanvas, int(m_speakerAway.size())}, {Services, backEnd.second ? 1 : 0}},
                             endedBadly);
}

void KcSoakRun::endClass()
{
    // The teacher ends the class: every classroom goes home.
    KcClassroomProcess& speaker = m_rig->speaker();
    // The button brings up a dialog that has to be confirmed. If either step fails, the wait is
    // skipped and the check fails at once.
    const bool pressed = KcSpeakerPanel::click(speaker.probe(), {{"name", ClassOverButton}})
                         && KcLessonProbes::confirmDialog(speaker, KcLessonProbes::kDialog);
    QStringList notHome;
    const bool home = pressed && waitFor([&] {
        // Emptied at each look, so the list names only the classrooms still missing at the last
        // one. Without a press it stays empty, which is why the figures below then show a text
        // instead of 3 of 3.
        notHome.clear();
        for (const KcClassroomProcess* classroom : classrooms()) {
            if (KcLessonRig::scenarioOf(*classroom) != QLatin1String(MainScenario))
                notHome.append(classroom->folder());
        }
        return notHome.isEmpty();
    }, ClassOverMs);
    m_report->check(QStringLiteral("class over reaches every classroom"), home,
                    pressed ? QStringLiteral("%1 of 3 classrooms home").arg(3 - notHome.size())
                            : QStringLiteral("the speaker's class over was not there to press"),
                    notHome);
}
