#include "kcsoakrun.h"

#include "kccanvaspage.h"
#include "kcconnectionlog.h"
#include "kceventdriver.h"
#include "kcimobserver.h"
#include "kclessonfaults.h"
#include "kclessonrig.h"
#include "kcmemorysampler.h"
#include "kcsoakconstants.h"
#include "kcsoakreport.h"
#include "kcspeakerpanel.h"
#include "kcstoredbatches.h"
#include "kcstrokedriver.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QSettings>

#include <cstdio>

namespace {

using namespace KcSoak;

constexpr int StartTimeoutMs = 180000;
constexpr int CanvasTimeoutMs = 120000;
constexpr int ObserverTimeoutMs = 30000;
// The speaker closes its whiteboard this long after the listener's canvas program was killed, and
// opens it again as long after that.
constexpr int ReopenStepMs = 2000;

const char TileMoreButton[] = "ID_SPEAK_THUMB_MORE";
const char CanvasSourceButton[] = "canvasBtn";
// The net canvas tool bar's pen, save and exit buttons share one name: the exit is the third.
const char CanvasExitButton[] = "userExitBtn";
constexpr int CanvasExitIndex = 2;

const char SpeakerClass[] = "speaker VaronClass";
const char ListenerClass[] = "listener VaronClass";
const char SpeakerCanvas[] = "speaker VaronCanvas";
const char ListenerCanvas[] = "listener VaronCanvas";
const char Services[] = "classroom-services";

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool answered(const QJsonObject& answer)
{
    return answer.value("ok") == QJsonValue(true);
}

// The canvas size the classroom's canvas program reported to it; empty when unknown.
QSizeF canvasSize(const KcClassroomProcess& classroom)
{
    const QJsonObject properties = classroom.probe().ask({{"cmd", "state"}}).value("properties").toObject();
    return QSizeF(properties.value("canvasWidth").toVariant().toDouble(),
                  properties.value("canvasHeight").toVariant().toDouble());
}

} // namespace

KcSoakRun::KcSoakRun(const KcSoakOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_plan(KcFaultPlan::make(options.minutes * 60000, options.brokerRestarts))
    , m_report(std::make_unique<KcSoakReport>())
{
    connect(&m_strokeTimer, &QTimer::timeout, this, &KcSoakRun::drawStrokes);
    connect(&m_eventTimer, &QTimer::timeout, this, &KcSoakRun::stepEvents);
    connect(&m_memoryTimer, &QTimer::timeout, this, [this] { m_memory->sample(); });
}

KcSoakRun::~KcSoakRun() = default;

void KcSoakRun::progress(const QString& line) const
{
    const qint64 at = m_startedAtMs ? (now() - m_startedAtMs) / 1000 : 0;
    std::fprintf(stderr, "soak [%4lld s] %s\n", static_cast<long long>(at), qPrintable(line));
    std::fflush(stderr);
}

std::atomic<bool> KcSoakRun::s_stopAsked{false};

void KcSoakRun::askToStop()
{
    s_stopAsked = true;
}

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

int KcSoakRun::run()
{
    progress(QStringLiteral("%1 minutes, %2 broker restarts").arg(m_options.minutes).arg(m_options.brokerRestarts));
    if (!setUp()) {
        if (m_rig)
            m_rig->stop();
        return 1;
    }
    load();
    if (!s_stopAsked)
        drain();
    check();
    if (s_stopAsked)
        m_report->fail(QStringLiteral("run"), QStringLiteral("stopped before its end"));
    m_rig->stop();
    return m_report->failed() ? 1 : 0;
}

bool KcSoakRun::setUp()
{
    m_rig = std::make_unique<KcLessonRig>(m_options.folder);
    progress(QStringLiteral("starting the lesson in %1").arg(m_rig->folder()));
    if (!m_rig->start(StartTimeoutMs) || !m_rig->enterCourse()) {
        m_report->fail(QStringLiteral("lesson set-up"), m_rig->errorString());
        return false;
    }
    progress(QStringLiteral("both classrooms are in the course"));
    m_faults = std::make_unique<KcLessonFaults>(m_rig.get());
    m_room = m_rig->speaker().probe().ask({{"cmd", "state"}}).value("properties").toObject().value("courseid").toString();
    if (m_room.isEmpty()) {
        m_report->fail(QStringLiteral("lesson set-up"), QStringLiteral("the speaker names no course"));
        return false;
    }
    if (!openWhiteboard()) {
        m_report->fail(QStringLiteral("whiteboard"), QStringLiteral("the speaker's whiteboard did not open on both canvases"));
        return false;
    }

    // The observer signs in with the whiteboard relays' broker account, which the classrooms'
    // relay settings hold.
    QSettings relay(m_rig->listener().programFolder() + QStringLiteral("/wbrelay.ini"), QSettings::IniFormat);
    m_observer = std::make_unique<KcImObserver>();
    QString error;
    if (!m_observer->start(m_rig->broker().host(), m_rig->broker().port(), relay.value("wbrelay/brokerUser").toString(),
                           relay.value("wbrelay/brokerPassword").toString(), m_room, ObserverTimeoutMs, &error)) {
        m_report->fail(QStringLiteral("lesson set-up"), error);
        return false;
    }

    m_speakerStrokes = std::make_unique<KcStrokeDriver>(QStringLiteral("speaker"), QString(KcLessonRig::SpeakerUid).toInt());
    m_listenerStrokes = std::make_unique<KcStrokeDriver>(QStringLiteral("listener"), QString(KcLessonRig::ListenerUid).toInt());
    m_events = std::make_unique<KcEventDriver>(&m_rig->speaker(), &m_rig->listener(), QString(KcLessonRig::SpeakerUid),
                                               QString(KcLessonRig::ListenerUid));
    m_memory = std::make_unique<KcMemorySampler>();
    KcLessonRig* rig = m_rig.get();
    m_memory->follow(SpeakerClass, [rig] { return rig->speaker().pid(); });
    m_memory->follow(ListenerClass, [rig] { return rig->listener().pid(); });
    m_memory->follow(SpeakerCanvas, [rig] { return rig->speaker().canvasPid(); });
    m_memory->follow(ListenerCanvas, [rig] { return rig->listener().canvasPid(); });
    m_memory->follow(Services, [rig] { return rig->services().processId(); });
    return true;
}

bool KcSoakRun::canvasReady(bool speaker) const
{
    const KcClassroomProcess& classroom = speaker ? m_rig->speaker() : m_rig->listener();
    return classroom.canvasPid() > 0
           && classroom.canvasProbe().ask({{"cmd", "items"}, {"view", CanvasView}}).value("items").isArray();
}

bool KcSoakRun::openWhiteboard()
{
    // The whiteboard is a source of the speaker's own tile (the panel's first), in its pop-up.
    const KcProbeClient& probe = m_rig->speaker().probe();
    if (!KcSpeakerPanel::click(probe, {{"name", TileMoreButton}, {"index", 0}})
        || !KcSpeakerPanel::click(probe, {{"name", CanvasSourceButton}})) {
        progress(QStringLiteral("the speaker's tile offers no whiteboard"));
        return false;
    }
    if (!waitFor([this] { return canvasReady(true) && canvasReady(false); }, CanvasTimeoutMs)) {
        progress(QStringLiteral("the canvas programs did not show the whiteboard (speaker's pid %1, listener's %2)")
                         .arg(m_rig->speaker().canvasPid())
                         .arg(m_rig->listener().canvasPid()));
        return false;
    }
    return true;
}

void KcSoakRun::load()
{
    const int runMs = m_options.minutes * 60000;
    m_startedAtMs = now();
    m_memory->start();
    progress(QStringLiteral("loaded run begins: strokes every %1 ms on each canvas, an event every %2 ms")
                     .arg(StrokeIntervalMs)
                     .arg(ActionIntervalMs));
    m_strokeTimer.start(StrokeIntervalMs);
    m_eventTimer.start(ActionIntervalMs);
    m_memoryTimer.start(MemorySampleMs);
    for (int i = 0; i < m_plan.brokerRestartsMs.size(); ++i)
        QTimer::singleShot(m_plan.brokerRestartsMs.at(i), this, [this, i] { restartBroker(i); });
    QTimer::singleShot(m_plan.serviceRefusalMs, this, &KcSoakRun::refuseService);
    QTimer::singleShot(m_plan.canvasKillMs, this, &KcSoakRun::killCanvas);
    // The run ends once its time is up and every fault has been undone.
    waitFor([this, runMs] {
        return now() - m_startedAtMs >= runMs && m_rig->broker().isRunning() && !m_reopening;
    }, runMs + CanvasTimeoutMs + StartTimeoutMs);
    m_memory->sample();
    m_strokeTimer.stop();
    m_eventTimer.stop();
    m_memoryTimer.stop();
    m_events->finish();
    progress(QStringLiteral("loaded run over"));
}

void KcSoakRun::drawStrokes()
{
    if (m_busy)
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
    if (m_busy)
        return;
    m_busy = true;
    m_events->step();
    const KcEventDriver::Action action = m_events->actions().last();
    if (!action.pressed)
        progress(QStringLiteral("\"%1\": its control was not there").arg(action.name));
    m_busy = false;
}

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

void KcSoakRun::killCanvas()
{
    m_listenerCanvasUp = false;
    m_reopening = true;
    const qint64 pid = m_faults->killListenerCanvas();
    progress(QStringLiteral("the listener's canvas program (pid %1) killed").arg(pid));
    if (pid <= 0)
        m_faultErrors.append(QStringLiteral("the listener had no canvas program to kill"));
    QTimer::singleShot(ReopenStepMs, this, &KcSoakRun::reopenCanvas);
}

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
        m_reopening = false;
        if (!opened) {
            m_faultErrors.append(QStringLiteral("the whiteboard did not open again after the canvas program was killed"));
            return;
        }
        m_speakerStrokes->forgetPage();
        m_listenerStrokes->forgetPage();
        m_speakerCanvasUp = true;
        m_listenerCanvasUp = true;
        progress(QStringLiteral("the whiteboard is open again on both canvases"));
    });
}

void KcSoakRun::drain()
{
    // Every stroke drawn is on the other page where its points put it (a stroke's later points
    // may come in a later batch), or the time is up.
    const QSizeF speakerCanvas = canvasSize(m_rig->speaker());
    const QSizeF listenerCanvas = canvasSize(m_rig->listener());
    const auto arrived = [](const KcStrokeDriver::Drawn& drawn, const KcCanvasPage& otherPage, const QSizeF& from,
                            const QSizeF& to) {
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
    const auto allThere = [&] {
        KcCanvasPage speakerPage;
        KcCanvasPage listenerPage;
        if (!speakerPage.read(m_rig->speaker().canvasProbe()) || !listenerPage.read(m_rig->listener().canvasProbe()))
            return false;
        for (const KcStrokeDriver::Drawn& drawn : m_speakerStrokes->drawn()) {
            if (!arrived(drawn, listenerPage, speakerCanvas, listenerCanvas))
                return false;
        }
        for (const KcStrokeDriver::Drawn& drawn : m_listenerStrokes->drawn()) {
            if (!arrived(drawn, speakerPage, listenerCanvas, speakerCanvas))
                return false;
        }
        return true;
    };
    const qint64 from = now();
    const bool complete = waitFor(allThere, DrainMs, DrainPollMs);
    progress(QStringLiteral("pages %1 after %2 s").arg(complete ? QStringLiteral("complete") : QStringLiteral("still incomplete"))
                     .arg((now() - from) / 1000));
}

bool KcSoakRun::bothConnectedAround(qint64 atMs) const
{
    KcConnectionLog speaker;
    KcConnectionLog listener;
    speaker.load(KcConnectionLog::pathFor(m_rig->speaker().dataRoot()));
    listener.load(KcConnectionLog::pathFor(m_rig->listener().dataRoot()));
    return !m_faults->brokerDownAt(atMs - ConnectedSettleMs, atMs + DeliveryMs)
           && speaker.connectedThrough(atMs, atMs + DeliveryMs, ConnectedSettleMs)
           && listener.connectedThrough(atMs, atMs + DeliveryMs, ConnectedSettleMs)
           && m_observer->connections().connectedThrough(atMs, atMs + DeliveryMs, ConnectedSettleMs);
}

void KcSoakRun::check()
{
    const qint64 runMs = now() - m_startedAtMs;
    m_report->note(QStringLiteral("ran %1 s under load; broker restarted %2 times; whiteboard service refused for %3 s; "
                                  "listener's canvas program killed after %4 s")
                           .arg(runMs / 1000)
                           .arg(m_faults->brokerRestarts())
                           .arg((m_faults->serviceOutage().second - m_faults->serviceOutage().first) / 1000)
                           .arg((m_faults->canvasKilledAtMs() - m_startedAtMs) / 1000));
    for (const QString& error : qAsConst(m_faultErrors))
        m_report->fail(QStringLiteral("fault injection"), error);

    KcCanvasPage speakerPage;
    KcCanvasPage listenerPage;
    KcStoredBatches batches;
    QString error;
    if (!speakerPage.read(m_rig->speaker().canvasProbe()) || !listenerPage.read(m_rig->listener().canvasProbe()))
        m_report->fail(QStringLiteral("final pages"), QStringLiteral("a canvas probe gave no page"));
    if (!batches.load(m_rig->services().baseUrl(), m_room, &error))
        m_report->fail(QStringLiteral("stored batches"), error);
    const int speakerUid = m_speakerStrokes->uid();
    const int listenerUid = m_listenerStrokes->uid();
    m_report->checkStrokes(*m_speakerStrokes, listenerPage, batches, listenerUid, m_startedAtMs);
    m_report->checkStrokes(*m_listenerStrokes, speakerPage, batches, speakerUid, m_startedAtMs);
    m_report->checkBatches(batches);
    m_report->checkEvents(m_events->actions(), m_observer->messages(),
                          [this](const KcEventDriver::Action& action) { return bothConnectedAround(action.atMs); });
    // The back-end stand-in keeps every stroke batch and message it was given, as the relay
    // store does: it grows with the lesson by design.
    m_report->checkMemory(*m_memory, {SpeakerClass, ListenerClass, SpeakerCanvas, ListenerCanvas, Services}, {Services});

    QStringList endedBadly;
    if (!m_rig->speaker().isRunning())
        endedBadly.append(QStringLiteral("the speaker's classroom program is gone"));
    if (!m_rig->listener().isRunning())
        endedBadly.append(QStringLiteral("the listener's classroom program is gone"));
    if (!m_rig->services().isRunning())
        endedBadly.append(QStringLiteral("classroom-services is gone"));
    if (!m_rig->broker().isRunning())
        endedBadly.append(QStringLiteral("the broker is gone"));
    m_report->checkProcesses(*m_memory, {{ListenerCanvas, 1}}, endedBadly);
}
