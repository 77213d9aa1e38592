// The whiteboard pipeline of the classroom program:
// - the stroke segment's append (the end of the list remembered between appends) against the
//   walk-to-the-end append, each filling an emptied segment with 1000 records of 10 KB;
// - the latency of one stroke from the canvas program's "cmdarr" (over IPC to classroom A) to the
//   record in classroom B's segment as B's canvas program reads it on the notice, with the 50 ms
//   poll, against the relay alone (post, MQTT announcement, range fetch at once). Median and 99th
//   percentile are counters. Classrooms A and B run as the whiteboard tests' helper programs;
//   this process plays B's canvas program.
// - the same press-to-replay latency with the real canvas program on both sides (a press on A's
//   canvas through its probe until B's probe shows the replayed item), as a ratio to the line above;
// - for a notice of 200 records of 50 commands: how long the canvas program's read holds the
//   segment's lock (what a classroom append waits at most) against copying the same bytes, and B's
//   real canvas program replaying it against parsing the records alone.
//
//   bench_whiteboard [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "kccanvasipctexts.h"
#include "kcbenchservices.h"
#include "kcbenchspin.h"
#include "kcinstalledprogram.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcpaths.h"
#include "kcpeerprocess.h"
#include "kcprobeclient.h"
#include "kcratioreporter.h"
#include "kcstrokesegment.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QUuid>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int WaitMs = 30000;
constexpr int UidA = 101;
constexpr int UidB = 202;
constexpr int PollPeriodMs = 50;

// The loopback services of the run: broker, back-end stand-in and temporary roots.
// The services, and the clock the stroke latencies are read from.
struct Environment : KcBenchServices
{
    QElapsedTimer clock;
};
Environment* s_env = nullptr;

bool spinUntil(const std::function<bool()>& done, int timeoutMs = WaitMs)
{
    return kcSpinUntil(done, timeoutMs, 1);
}

QString uniqueRoom()
{
    return QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A stroke batch of the size the canvas program sends every 50 ms while drawing.
QJsonArray strokeCommands(const QString& oid)
{
    QJsonArray commands;
    for (int i = 0; i < 10; ++i)
        commands.append(QJsonObject{{"m_type", i == 0 ? "D" : "M"}, {"x", 100.5 + i}, {"y", 200.25 + i},
                                    {"uid", UidA}, {"oid", oid}, {"Color", "ff0000"}});
    return commands;
}

// The oids of the commands in a list of batches.
void collectOids(const QJsonArray& batches, const std::function<void(const QString&)>& found)
{
    for (const QJsonValue& batch : batches) {
        const QJsonObject object = batch.toObject();
        const QJsonArray commands = object.contains("strokeData") ? object.value("strokeData").toObject().value("cmdarr").toArray()
                                                                  : object.value("cmdarr").toArray();
        if (!commands.isEmpty())
            found(commands.first().toObject().value("oid").toString());
    }
}

// Waits a random part of the poll period before a stroke: sending right after the previous
// arrival would lock every stroke to the same phase of the receiver's 50 ms poll.
void randomPause()
{
    const qint64 until = s_env->clock.elapsed() + QRandomGenerator::global()->bounded(PollPeriodMs);
    spinUntil([until] { return s_env->clock.elapsed() >= until; });
}

void setPercentiles(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const auto rank = [&samples](double p) {
        return samples[std::min(samples.size() - 1, size_t(std::ceil(p * double(samples.size()))) - 1)];
    };
    state.counters["p50_ms"] = rank(0.50);
    state.counters["p99_ms"] = rank(0.99);
    state.counters["samples"] = double(samples.size());
}

// The baseline append: every append walks all waiting records under the lock, as the record
// layout alone allows.
class WalkingWriter
{
public:
    WalkingWriter(const QString& folder, int size)
        : m_lock(QStringLiteral("walk-baseline:") + folder, 1, QSystemSemaphore::Open)
    {
        m_memory.setNativeKey(QDir(folder).filePath("walk-baseline"));
        if (!m_memory.create(size))
            m_memory.attach();
    }
    bool isValid() const { return m_memory.isAttached(); }
    void clear()
    {
        m_lock.acquire();
        std::memset(m_memory.data(), 0, 16);
        m_lock.release();
    }
    bool append(const QByteArray& text)
    {
        auto* base = static_cast<uchar*>(m_memory.data());
        const qint64 size = m_memory.size();
        m_lock.acquire();
        qint64 pos = 0;
        for (qint32 length; (length = qFromLittleEndian<qint32>(base + pos)) != 0; pos += 4 + length) {
            if (length < 0 || length > size - pos - 8)
                break;
        }
        const bool fits = pos + 8 + text.size() <= size;
        if (fits) {
            std::memcpy(base + pos + 4, text.constData(), size_t(text.size()));
            qToLittleEndian<qint32>(0, base + pos + 4 + text.size());
            qToLittleEndian<qint32>(qint32(text.size()), base + pos);
        }
        m_lock.release();
        return fits;
    }

private:
    QSharedMemory m_memory;
    QSystemSemaphore m_lock;
};

QString segmentFolder()
{
    const QString folder = QDir(s_env->roots.path()).filePath("segments");
    QDir().mkpath(folder);
    return folder;
}

void BM_SegmentAppend(benchmark::State& state)
{
    const int records = int(state.range(0));
    const QByteArray text(int(state.range(1)), 'x');
    KcStrokeSegment writer(segmentFolder());
    KcStrokeSegment reader(segmentFolder());
    if (!writer.open()) {
        state.SkipWithError("no segment");
        return;
    }
    // One untimed fill first: the segment's pages are then in memory, as in a long run.
    for (int i = 0; i < records; ++i)
        writer.append(text);
    for (auto _ : state) {
        state.PauseTiming();
        reader.takeAll();
        state.ResumeTiming();
        for (int i = 0; i < records; ++i) {
            if (writer.append(text) != KcStrokeSegment::AppendResult::Appended) {
                state.SkipWithError("a record did not fit");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * records * text.size());
}

void BM_SegmentAppendWalk(benchmark::State& state)
{
    const int records = int(state.range(0));
    const QByteArray text(int(state.range(1)), 'x');
    WalkingWriter writer(segmentFolder(), KcStrokeSegment::DefaultSize);
    if (!writer.isValid()) {
        state.SkipWithError("no segment");
        return;
    }
    for (int i = 0; i < records; ++i)
        writer.append(text);
    for (auto _ : state) {
        state.PauseTiming();
        writer.clear();
        state.ResumeTiming();
        for (int i = 0; i < records; ++i) {
            if (!writer.append(text)) {
                state.SkipWithError("a record did not fit");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * records * text.size());
}

BENCHMARK(BM_SegmentAppendWalk)->Args({1000, 10240})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentAppend)->Args({1000, 10240})->Unit(benchmark::kMillisecond);

// Classroom A (with its canvas program) and classroom B as child processes; this process reads
// B's segment on each notice, as B's canvas program does.
struct Classrooms
{
    KcPeerProcess classroomA;
    KcPeerProcess canvasA;
    KcPeerProcess classroomB;
    std::unique_ptr<KcIPC> ipc;
    std::unique_ptr<KcStrokeSegment> reader;
    QHash<QString, qint64> arrivals; // oid -> nanoseconds on the process clock
    bool ready = false;
    QString error;
};
Classrooms* s_classrooms = nullptr;

QString writeRelayIni(const QString& name)
{
    const QString path = QDir(s_env->roots.path()).filePath(name + ".ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QStringLiteral("[wbrelay]\nserviceUrl=%1\nbrokerHost=%2\nbrokerPort=%3\nstoreFolder=%4\n")
                       .arg(s_env->services.baseUrl(), s_env->broker.host())
                       .arg(s_env->broker.port())
                       .arg(QDir(s_env->roots.path()).filePath("store-" + name))
                       .toUtf8());
    return path;
}

bool startClassrooms(Classrooms* rooms)
{
#if defined(KC_WB_CLASSROOM_PEER) && defined(KC_WB_CANVAS_STANDIN)
    const QString room = uniqueRoom();
    rooms->ipc = std::make_unique<KcIPC>(KcIpcChannels::Canvas, false);
    rooms->reader = std::make_unique<KcStrokeSegment>(KcPaths::runtimeDir());
    QObject::connect(rooms->ipc.get(), &KcIPC::sigRecvInfo, [rooms](const QString& text) {
        if (text != QLatin1String(KcCanvasIpc::StrokeDataNotice))
            return;
        const qint64 now = s_env->clock.nsecsElapsed();
        for (const QByteArray& record : rooms->reader->takeAll())
            collectOids(QJsonDocument::fromJson(record).object().value("jsonarray").toArray(),
                        [rooms, now](const QString& oid) { rooms->arrivals.insert(oid, now); });
    });

    QProcessEnvironment environmentB = s_env->roots.environment();
    environmentB.insert("KC_WBRELAY_INI", writeRelayIni("b"));
    environmentB.insert("QT_LOGGING_RULES", "kc.*.info=false;kc.*.debug=false");
    QProcessEnvironment environmentA = environmentB;
    environmentA.insert("KC_RUNTIME_DIR", s_env->roots.runtimeDir() + "-a");
    environmentA.insert("KC_WBRELAY_INI", writeRelayIni("a"));
    if (!rooms->classroomB.start(KC_WB_CLASSROOM_PEER, {"--uid", QString::number(UidB), "--course", room, "--width", "800", "--height", "600"},
                                 environmentB, WaitMs)) {
        rooms->error = rooms->classroomB.errorString();
        return false;
    }
    if (!rooms->classroomA.start(KC_WB_CLASSROOM_PEER, {"--uid", QString::number(UidA), "--course", room, "--width", "1600", "--height", "900"},
                                 environmentA, WaitMs)) {
        rooms->error = rooms->classroomA.errorString();
        return false;
    }
    if (!rooms->canvasA.start(KC_WB_CANVAS_STANDIN, {}, environmentA, WaitMs)) {
        rooms->error = rooms->canvasA.errorString();
        return false;
    }
    return true;
#else
    rooms->error = QStringLiteral("the whiteboard tests' helper programs are not built");
    return false;
#endif
}

void BM_StrokeLatency(benchmark::State& state)
{
    if (!s_env->ready()) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return;
    }
    if (!s_classrooms) {
        s_classrooms = new Classrooms;
        s_classrooms->ready = startClassrooms(s_classrooms);
    }
    if (!s_classrooms->ready) {
        state.SkipWithError(qPrintable("classrooms not ready: " + s_classrooms->error));
        return;
    }
    const int strokes = int(state.range(0));
    static int counter = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < strokes; ++i) {
            const QString oid = QStringLiteral("lat-%1").arg(++counter);
            const QString text = QString::fromUtf8(
                    QJsonDocument(QJsonObject{{"eventid", "cmdarr"}, {"cmdarr", strokeCommands(oid)}}).toJson(QJsonDocument::Compact));
            randomPause();
            const qint64 sent = s_env->clock.nsecsElapsed();
            s_classrooms->canvasA.writeLine(text);
            if (!spinUntil([&] { return s_classrooms->arrivals.contains(oid); })) {
                state.SkipWithError("a stroke did not arrive");
                return;
            }
            samples.push_back(double(s_classrooms->arrivals.value(oid) - sent) / 1e6);
        }
    }
    state.SetItemsProcessed(state.iterations() * strokes);
    setPercentiles(state, samples);
}

// The baseline: the same batch through two relays alone, the receiver fetching each announced
// number at once.
void BM_RelayLatency(benchmark::State& state)
{
    if (!s_env->ready()) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return;
    }
    const QString room = uniqueRoom();
    KcWebDataSettings settings;
    settings.serviceUrl = s_env->services.baseUrl();
    settings.brokerHost = s_env->broker.host();
    settings.brokerPort = s_env->broker.port();
    settings.storeFolder = QDir(s_env->roots.path()).filePath("store-relay");
    KcWebDataCommunite sender(settings);
    KcWebDataCommunite receiver(settings);
    bool subscribed = false;
    QObject::connect(receiver.findChild<MqttClient*>(), &MqttClient::subscribed, [&subscribed] { subscribed = true; });
    sender.setRoomID(room);
    receiver.setRoomID(room);
    if (!spinUntil([&] { return subscribed; })) {
        state.SkipWithError("the relay did not enter the room");
        return;
    }
    QHash<QString, qint64> arrivals;
    QObject::connect(&receiver, &KcWebDataCommunite::sigIndexUpdate, [&receiver](qlonglong seq) { receiver.mUpdateData(seq, seq); });
    QObject::connect(&receiver, &KcWebDataCommunite::sigNewDataReady, [&](bool ok) {
        if (!ok)
            return;
        const qint64 now = s_env->clock.nsecsElapsed();
        for (const QString& text : receiver.mReceiveData())
            collectOids(QJsonDocument::fromJson(text.toUtf8()).array(), [&](const QString& oid) { arrivals.insert(oid, now); });
    });

    const int strokes = int(state.range(0));
    int counter = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < strokes; ++i) {
            const QString oid = QStringLiteral("relay-%1").arg(++counter);
            const QJsonObject envelope{{"roomid", room},          {"senderUid", UidA},       {"localNum", counter},
                                       {"canvasWidth", 1600.0},   {"canvasHeight", 900.0},
                                       {"strokeData", QJsonObject{{"cmdarr", strokeCommands(oid)}}}};
            randomPause();
            const qint64 sent = s_env->clock.nsecsElapsed();
            if (!sender.mSendDataToServer(envelope) || !spinUntil([&] { return arrivals.contains(oid); })) {
                state.SkipWithError("a batch did not arrive");
                return;
            }
            samples.push_back(double(arrivals.value(oid) - sent) / 1e6);
        }
    }
    state.SetItemsProcessed(state.iterations() * strokes);
    setPercentiles(state, samples);
}

BENCHMARK(BM_RelayLatency)->Arg(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeLatency)->Arg(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- The real canvas program on both sides: A's teacher canvas is pressed through its probe, B's
// listener canvas ("4:3") is read through its probe. Each classroom runs as the whiteboard tests'
// helper program playing its teaching window, each in a runtime folder of its own.
struct RealCanvases
{
    KcPeerProcess classroomA;
    KcPeerProcess classroomB;
    QProcess canvasA;
    QProcess canvasB;
    std::unique_ptr<KcProbeClient> probeA;
    std::unique_ptr<KcProbeClient> probeB;
    QString runtimeB;
    bool ready = false;
    QString error;

    ~RealCanvases()
    {
        for (QProcess* canvas : {&canvasA, &canvasB}) {
            canvas->kill();
            canvas->waitForFinished();
        }
    }
};
RealCanvases* s_real = nullptr;

constexpr char CanvasView[] = "KcCanvasView";
constexpr char CanvasProgram[] = "VaronCanvas";
constexpr int NoticeRecords = 200;
constexpr int CommandsPerRecord = 50;

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Starts one canvas program beside its classroom and opens it as that classroom's teaching window does.
bool openRealCanvas(KcPeerProcess& classroom, QProcess& canvas, const QString& program, const QString& runtimeDir,
                    const QProcessEnvironment& environment, bool teacher, int uid, QString* error)
{
    const auto said = [&classroom](const char* text) {
        return classroom.waitForLine([text](const QString& line) { return line == QLatin1String("canvas ") + text; }, WaitMs);
    };
    canvas.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    canvas.setProcessEnvironment(environment);
    canvas.start(program, {teacher ? KcCanvasIpc::SpeakerOpenNetCanvas : KcCanvasIpc::ListenerOpenNetCanvas, QString::number(uid)});
    if (!canvas.waitForStarted(WaitMs)
        || !said(teacher ? KcCanvasIpc::SpeakerOpenNetCanvasSuccess : KcCanvasIpc::ListenerOpenNetCanvasSuccess)) {
        *error = QStringLiteral("the canvas program in %1 did not start").arg(runtimeDir);
        return false;
    }
    using namespace KcCanvasIpc;
    const QJsonObject open = teacher ? QJsonObject{{EventIdKey, OpenNetCanvasByTeacher}, {UidKey, uid}}
                                     : QJsonObject{{EventIdKey, OpenNetCanvasByListener}, {NetCanvasPropKey, "4:3"},
                                                   {PropertyKey, QJsonObject{}}};
    classroom.writeLine("canvas " + compactText(open));
    if (!said(teacher ? OpenNetCanvasByTeacherSuccess : OpenNetCanvasByListenerSuccess)) {
        *error = QStringLiteral("the canvas program in %1 did not open").arg(runtimeDir);
        return false;
    }
    classroom.writeLine("history");
    return true;
}

bool startRealCanvases(RealCanvases* real)
{
#if defined(KC_WB_CLASSROOM_PEER) && defined(KC_VARONCANVAS)
    const QString room = uniqueRoom();
    const QString folder = QDir(s_env->roots.path()).filePath("canvas-program");
    if (!kcInstallProgram(KC_VARONCANVAS, folder, "[canvas]\nwatchedProgram=wb_classroom_peer\n", &real->error))
        return false;
    const QString program = folder + '/' + CanvasProgram;

    QProcessEnvironment environment = s_env->roots.environment();
    environment.insert("QT_LOGGING_RULES", "kc.*.info=false;kc.*.debug=false");
    environment.insert("QT_PLUGIN_PATH", KC_PROBE_PLUGIN_DIR);
    environment.insert("QT_QPA_GENERIC_PLUGINS", "kccanvasprobe");
    environment.insert("KC_TEST_PROBE", QDir(s_env->roots.path()).filePath("probe"));
    QProcessEnvironment environmentA = environment;
    const QString runtimeA = s_env->roots.runtimeDir() + "-real-a";
    environmentA.insert("KC_RUNTIME_DIR", runtimeA);
    environmentA.insert("KC_WBRELAY_INI", writeRelayIni("real-a"));
    QProcessEnvironment environmentB = environment;
    real->runtimeB = s_env->roots.runtimeDir() + "-real-b";
    environmentB.insert("KC_RUNTIME_DIR", real->runtimeB);
    environmentB.insert("KC_WBRELAY_INI", writeRelayIni("real-b"));

    const QStringList teachingWindow{"--course", room, "--teaching-window", "--uid"};
    if (!real->classroomB.start(KC_WB_CLASSROOM_PEER, teachingWindow + QStringList{QString::number(UidB)}, environmentB, WaitMs)
        || !real->classroomA.start(KC_WB_CLASSROOM_PEER, teachingWindow + QStringList{QString::number(UidA)}, environmentA, WaitMs)) {
        real->error = real->classroomA.errorString() + real->classroomB.errorString();
        return false;
    }
    real->probeA = std::make_unique<KcProbeClient>(runtimeA, CanvasProgram);
    real->probeB = std::make_unique<KcProbeClient>(real->runtimeB, CanvasProgram);
    return openRealCanvas(real->classroomB, real->canvasB, program, real->runtimeB, environmentB, false, UidB, &real->error)
           && openRealCanvas(real->classroomA, real->canvasA, program, runtimeA, environmentA, true, UidA, &real->error);
#else
    real->error = QStringLiteral("the canvas program or the whiteboard tests' helper programs are not built");
    return false;
#endif
}

RealCanvases* realCanvases(benchmark::State& state)
{
    if (!s_env->ready()) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return nullptr;
    }
    if (!s_real) {
        s_real = new RealCanvases;
        s_real->ready = startRealCanvases(s_real);
    }
    if (!s_real->ready) {
        state.SkipWithError(qPrintable("canvas programs not ready: " + s_real->error));
        return nullptr;
    }
    return s_real;
}

// Empties B's page through its segment (a delete-all record and the notice) and waits for it.
bool clearPageB(RealCanvases* real)
{
    KcStrokeSegment writer(real->runtimeB);
    const QJsonObject clear{{"cmdarr", QJsonArray{QJsonObject{{"m_type", "del_as"}}}}, {"widthScale", 1}, {"heightScale", 1}};
    if (writer.append(QJsonDocument(QJsonObject{{"jsonarray", QJsonArray{clear}}}).toJson(QJsonDocument::Compact))
        != KcStrokeSegment::AppendResult::Appended)
        return false;
    real->classroomB.writeLine(QStringLiteral("canvas ") + KcCanvasIpc::StrokeDataNotice);
    return spinUntil([real] { return real->probeB->strokes(CanvasView).isEmpty(); });
}

// A press (and its release) on A's real canvas until B's probe shows the replayed item. B's page
// is polled through its probe, so a sample also holds one probe round trip at most.
void BM_CanvasStrokeLatency(benchmark::State& state)
{
    RealCanvases* real = realCanvases(state);
    if (!real)
        return;
    const int strokes = int(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        if (!clearPageB(real)) {
            state.SkipWithError("B's page was not emptied");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < strokes; ++i) {
            const int before = real->probeB->strokes(CanvasView).size();
            const QJsonObject press{{"cmd", "press"}, {"view", CanvasView}, {"x", 100 + 20 * i}, {"y", 100 + 10 * i}};
            QJsonObject release = press;
            release.insert("cmd", "release");
            randomPause();
            const qint64 sent = s_env->clock.nsecsElapsed();
            if (!real->probeA->ok(press)
                || !spinUntil([&] { return real->probeB->strokes(CanvasView).size() > before; })) {
                state.SkipWithError("a stroke did not arrive at B");
                return;
            }
            samples.push_back(double(s_env->clock.nsecsElapsed() - sent) / 1e6);
            real->probeA->ok(release);
        }
    }
    state.SetItemsProcessed(state.iterations() * strokes);
    setPercentiles(state, samples);
}

// ---- A notice of 200 records of 50 commands each.
QList<QByteArray> noticeRecords()
{
    QList<QByteArray> records;
    for (int r = 0; r < NoticeRecords; ++r) {
        QJsonArray commands;
        for (int c = 0; c < CommandsPerRecord; ++c) {
            const char* type = c == 0 ? "D" : c == CommandsPerRecord - 1 ? "U" : "M";
            QJsonObject command{{"m_type", type}, {"x", 100.5 + c * 3}, {"y", 50.25 + r * 2}, {"uid", UidA}, {"oid", r + 1}};
            if (c == 0)
                command.insert("Color", "ff0000");
            commands.append(command);
        }
        const QJsonObject batch{{"cmdarr", commands}, {"widthScale", 0.75}, {"heightScale", 1.0}};
        records.append(QJsonDocument(QJsonObject{{"jsonarray", QJsonArray{batch}}}).toJson(QJsonDocument::Compact));
    }
    return records;
}

qint64 bytesOf(const QList<QByteArray>& records)
{
    qint64 bytes = 0;
    for (const QByteArray& record : records)
        bytes += record.size();
    return bytes;
}

// How long the canvas program's read of the notice holds the segment's lock: the longest a
// classroom append waits behind it.
void BM_NoticeLockWait(benchmark::State& state)
{
    const QList<QByteArray> records = noticeRecords();
    KcStrokeSegment writer(segmentFolder());
    KcStrokeSegment reader(segmentFolder());
    if (!writer.open()) {
        state.SkipWithError("no segment");
        return;
    }
    reader.takeAll();
    for (auto _ : state) {
        state.PauseTiming();
        for (const QByteArray& record : records)
            writer.append(record);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.takeAll());
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(records));
}

// The baseline: copying the same bytes once.
void BM_NoticeCopy(benchmark::State& state)
{
    QByteArray source;
    for (const QByteArray& record : noticeRecords())
        source.append(record);
    QByteArray target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), size_t(source.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

// Parsing the notice's records alone, as the canvas program does before replaying them.
void BM_NoticeParse(benchmark::State& state)
{
    const QList<QByteArray> records = noticeRecords();
    for (auto _ : state) {
        int batches = 0;
        for (const QByteArray& record : records)
            batches += KcStrokeSegment::batchesOf(record).size();
        benchmark::DoNotOptimize(batches);
    }
    state.SetItemsProcessed(state.iterations() * NoticeRecords * CommandsPerRecord);
}

// The notice replayed by B's real canvas program: from the notice until B's probe shows the 200
// strokes (the probe's polling included).
void BM_NoticeReplay(benchmark::State& state)
{
    RealCanvases* real = realCanvases(state);
    if (!real)
        return;
    const QList<QByteArray> records = noticeRecords();
    KcStrokeSegment writer(real->runtimeB);
    for (auto _ : state) {
        state.PauseTiming();
        if (!clearPageB(real)) {
            state.SkipWithError("B's page was not emptied");
            return;
        }
        for (const QByteArray& record : records) {
            if (writer.append(record) != KcStrokeSegment::AppendResult::Appended) {
                state.SkipWithError("a record did not fit");
                return;
            }
        }
        state.ResumeTiming();
        real->classroomB.writeLine(QStringLiteral("canvas ") + KcCanvasIpc::StrokeDataNotice);
        if (!spinUntil([real] { return real->probeB->strokes(CanvasView).size() >= NoticeRecords; })) {
            state.SkipWithError("the notice was not replayed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * NoticeRecords * CommandsPerRecord);
}

BENCHMARK(BM_CanvasStrokeLatency)->Arg(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoticeLockWait)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoticeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeReplay)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kc.*.info=false\nkc.*.debug=false"));

    Environment env;
    env.clock.start();
    s_env = &env;
    env.start(true);

    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("remembered end / walk to the end (records appended per second)", "BM_SegmentAppend/1000/10240",
                        "BM_SegmentAppendWalk/1000/10240", "items_per_second");
    reporter.printRatio("event centre pipeline / relay alone (median stroke latency)", "BM_StrokeLatency/20/real_time",
                        "BM_RelayLatency/20/real_time", "p50_ms");
    reporter.printRatio("event centre pipeline / relay alone (99th percentile stroke latency)",
                        "BM_StrokeLatency/20/real_time", "BM_RelayLatency/20/real_time", "p99_ms");
    reporter.printRatio("real canvas programs / stand-in canvas path (median stroke latency)",
                        "BM_CanvasStrokeLatency/20/real_time", "BM_StrokeLatency/20/real_time", "p50_ms");
    reporter.printRatio("real canvas programs / stand-in canvas path (99th percentile stroke latency)",
                        "BM_CanvasStrokeLatency/20/real_time", "BM_StrokeLatency/20/real_time", "p99_ms");
    // Times as the inverse ratio of the rates.
    reporter.printRatio("notice of 200 x 50: classroom side's lock wait (the read's hold) / copying the same bytes (time)",
                        "BM_NoticeCopy", "BM_NoticeLockWait", "bytes_per_second");
    reporter.printRatio("notice of 200 x 50: replay in the canvas program / parsing alone (time)", "BM_NoticeParse",
                        "BM_NoticeReplay/real_time", "items_per_second");
    delete s_real;
    s_real = nullptr;
    delete s_classrooms;
    s_classrooms = nullptr;
    s_env = nullptr;
    return 0;
}
