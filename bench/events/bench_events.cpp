// Classroom events: dispatch of a received group message (parse, sender check, handler) in
// messages per second against parsing the same text alone; and the round trip of an event
// between two classrooms through the IM client and mosquitto on loopback (a hand-up answered by
// a hand-up) against the same round trip between two bare libmosquitto clients (QoS 1).
//
//   bench_events [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "kcbenchservices.h"
#include "kcbenchspin.h"
#include "kceventhandler.h"
#include "kceventhandlerconstants.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcratioreporter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Upper limit for each wait on an answer, so a lost message ends the benchmark with an error and
// not in a hang.
constexpr int WaitMs = 10000;
constexpr qint64 AppId = 1400000001;
// Both uids must stay plain decimal text: the events carry them as numbers through toLongLong,
// while senders and properties use the text.
const QString SpeakerUid = QStringLiteral("200101");
const QString ListenerUid = QStringLiteral("200102");

// Points at main's local environment while the benchmarks run; the round trips check its ready()
// before they use the broker.
KcBenchServices* s_env = nullptr;

QJsonObject handUp(const QString& uid)
{
    return QJsonObject{{"eventid", KcEvents::IdUserHandUp},
                       {"from", KcEvents::FromPlexRoom},
                       {"platform", KcEvents::PlatformWindows},
                       {"property", QJsonObject{{"uid", uid.toLongLong()}, {"isHandup", true}}}};
}

QJsonObject classOver()
{
    return QJsonObject{{"eventid", KcEvents::IdClassOver},
                       {"from", KcEvents::FromPlexRoom},
                       {"platform", KcEvents::PlatformWindows},
                       {"property", QJsonObject{{"uid", SpeakerUid.toLongLong()}}}};
}

// The message of a benchmark argument: 0 a hand-up (sender must be its subject), 1 a class over
// (sender must be the speaker).
QString messageText(int which)
{
    // Parse and dispatch benchmarks both take their text from here, so their ratio compares equal
    // input, indentation included.
    const QJsonObject message = which == 0 ? handUp(ListenerUid) : classOver();
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

// Must stay in step with messageText: 0 pairs the listener's hand-up with 200102, 1 pairs the
// class over with 200101. Any other pairing would fail the sender check.
QString senderOf(int which)
{
    return which == 0 ? ListenerUid : SpeakerUid;
}


bool spinUntil(const std::function<bool()>& done, int timeoutMs = WaitMs)
{
    return kcSpinUntil(done, timeoutMs, 5);
}

// One classroom's event handler on its own application properties.
struct Room
{
    // Members are destroyed in reverse order, so the handler goes first, before the client and the
    // properties whose raw pointers it was given.
    QObject properties;
    std::unique_ptr<KcIM> im;
    std::unique_ptr<KcEventHandler> handler;

    // Takes ownership of the client, which may be null: BM_Dispatch needs none, and a failed
    // signIn is noticed by the caller afterwards through im. The speaker's uid goes in as e_code
    // whichever uid the room itself has.
    void make(KcIM* client, const QString& uid, const QString& group)
    {
        im.reset(client);
        properties.setProperty(KcEvents::PropertyCourseId, group);
        properties.setProperty(KcEvents::PropertyUid, uid);
        handler = std::make_unique<KcEventHandler>(nullptr, nullptr, client);
        handler->setPropertySource(&properties);
        handler->setCourseInfo(QJsonObject{{"e_code", SpeakerUid}});
    }
};

void BM_ParseOnly(benchmark::State& state)
{
    // Converted to UTF-8 before the loop, so the baseline times the parse alone; dispatch starts
    // from a QString, and any conversion it makes counts as its own cost.
    const QByteArray bytes = messageText(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Dispatch(benchmark::State& state)
{
    const int which = int(state.range(0));
    Room room;
    room.make(nullptr, ListenerUid, QStringLiteral("course-bench"));
    qint64 received = 0;
    // One counter serves both signals because a run sends only one kind of message. Ten iterations
    // must therefore leave it at 10.
    const auto count = [&received](const QJsonObject&) { ++received; };
    QObject::connect(room.handler.get(), &KcEventHandler::signalOnReceiveUserHandUp, count);
    QObject::connect(room.handler.get(), &KcEventHandler::signalOnReceiveClassOver, count);
    const QString group = QStringLiteral("course-bench");
    const QString sender = senderOf(which);
    const QString text = messageText(which);
    for (auto _ : state)
        room.handler->slotOnReceiveImMessageFrom(group, sender, text);
    // A message turned away early would cost less than a dispatched one and flatter the rate, so a
    // count that differs from the iterations voids the run.
    if (received != qint64(state.iterations()))
        state.SkipWithError("a message was not dispatched");
    state.SetItemsProcessed(state.iterations());
}

// Blocks until the login is answered. The caller owns the returned client; a timeout or a refused
// login gives null, and the unique_ptr then deletes the client.
KcIM* signIn(const QString& uid)
{
    auto im = std::make_unique<KcIM>();
    im->setBrokerHost(s_env->broker.host());
    im->setBrokerPort(s_env->broker.port());
    im->initIM();
    bool answered = false;
    bool ok = false;
    QObject::connect(im.get(), &KcIM::sigResult, [&](const QJsonObject& result) {
        answered = true;
        ok = result.value(KcIMConstants::KeySuccess).toBool();
    });
    im->login(AppId, uid, 0, QStringLiteral("unused"));
    if (!spinUntil([&] { return answered; }) || !ok)
        return nullptr;
    // The lambda refers to locals of this function, and the client outlives them, so the
    // connection must be cut before the client is handed out.
    QObject::disconnect(im.get(), &KcIM::sigResult, nullptr, nullptr);
    return im.release();
}

// Sends one create or join request and waits for its result. Whatever sigResult comes next is
// taken as the answer, so requests on one client must not overlap. A result without an error code
// reads as -1 and counts as failure.
bool groupRequest(KcIM* im, const QString& group, bool create)
{
    bool answered = false;
    int code = -1;
    const auto connection = QObject::connect(im, &KcIM::sigResult, [&](const QJsonObject& result) {
        answered = true;
        code = result.value(KcIMConstants::KeyErrorCode).toInt(-1);
    });
    if (create)
        im->createGroup(group);
    else
        im->joinGroup(group);
    const bool done = spinUntil([&] { return answered; });
    QObject::disconnect(connection);
    return done && code == KcIMConstants::CodeOk;
}

void BM_ImRoundTrip(benchmark::State& state)
{
    if (!s_env->ready()) {
        state.SkipWithError(qPrintable(s_env->error()));
        return;
    }
    // The library may call this function several times while it looks for an iteration count; a
    // new group name keeps each call apart from the earlier ones.
    const QString group = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    Room speaker;
    Room listener;
    speaker.make(signIn(SpeakerUid), SpeakerUid, group);
    listener.make(signIn(ListenerUid), ListenerUid, group);
    // The order matters: null clients are ruled out before they are used, and the speaker has
    // created the group before the listener asks to join it.
    if (!speaker.im || !listener.im || !groupRequest(speaker.im.get(), group, true)
        || !groupRequest(listener.im.get(), group, false)) {
        state.SkipWithError("the IM clients could not sign in or join the group");
        return;
    }
    // The speaker answers every hand-up with one of its own; the listener counts the answers.
    QObject::connect(speaker.handler.get(), &KcEventHandler::signalOnReceiveUserHandUp,
                     [&speaker](const QJsonObject&) { speaker.handler->sendEvent(handUp(SpeakerUid)); });
    qint64 answers = 0;
    QObject::connect(listener.handler.get(), &KcEventHandler::signalOnReceiveUserHandUp,
                     [&answers](const QJsonObject&) { ++answers; });
    const QJsonObject message = handUp(ListenerUid);

    for (auto _ : state) {
        // One hand-up is in flight at a time: with 4 answers so far, the loop sends one and waits
        // for the fifth. The rate is thus the inverse of the round-trip time.
        const qint64 expected = answers + 1;
        listener.handler->sendEvent(message);
        if (!spinUntil([&] { return answers >= expected; })) {
            state.SkipWithError("no answer within the time limit");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The same round trip between two plain libmosquitto clients: "ping" answered by "pong".
class BareClient
{
public:
    // Keeps the two topic pointers without copying, so their strings must outlive the client. A
    // null answerOn makes a client that only counts what it receives.
    BareClient(const char* id, const char* subscribeTo, const char* answerOn)
        : m_subscribeTo(subscribeTo)
        , m_answerOn(answerOn)
    {
        m_mosq = mosquitto_new(id, true, this);
        mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        // Set before connecting; without it small packets could be held back to be joined with
        // later ones, and that delay would be measured as round-trip time.
        mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<BareClient*>(self)->signal([](BareClient* c) { c->m_subscribed = true; });
        });
        // Runs on the library's network thread. The answer is published right there with the
        // received payload, so no thread switch is added and both directions carry the same bytes.
        mosquitto_message_callback_set(m_mosq, [](mosquitto* mosq, void* self, const mosquitto_message* message) {
            auto* client = static_cast<BareClient*>(self);
            if (client->m_answerOn)
                mosquitto_publish_v5(mosq, nullptr, client->m_answerOn, message->payloadlen, message->payload, 1, false,
                                     nullptr);
            client->signal([](BareClient* c) { ++c->m_received; });
        });
    }
    ~BareClient()
    {
        // Disconnecting lets the network thread finish, and the unforced stop then waits for it.
        // Only after that can the client, and the mutex its callbacks lock, be destroyed.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }

    bool start(const QString& host, quint16 port)
    {
        if (mosquitto_connect(m_mosq, host.toUtf8().constData(), port, 30) != MOSQ_ERR_SUCCESS)
            return false;
        // The network thread must run before the wait below, since it is what receives the
        // broker's acknowledgement. Waiting for that keeps a first ping from being sent before its
        // receiver is subscribed.
        if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
            return false;
        if (mosquitto_subscribe(m_mosq, nullptr, m_subscribeTo, 1) != MOSQ_ERR_SUCCESS)
            return false;
        return wait([this] { return m_subscribed; });
    }
    void publish(const char* topic, const QByteArray& payload)
    {
        mosquitto_publish_v5(m_mosq, nullptr, topic, payload.size(), payload.constData(), 1, false, nullptr);
    }
    qint64 received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    bool waitReceived(qint64 count)
    {
        return wait([this, count] { return m_received >= count; });
    }

private:
    // Changes state under the lock and wakes waiters after releasing it, so a woken thread does
    // not at once block on the same mutex.
    template<typename Change>
    void signal(Change change)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change(this);
        }
        m_condition.notify_all();
    }
    // The condition is tested with the mutex held, so it must read the members directly; calling
    // received() from it would lock the mutex twice. A change made before the wait began is still
    // seen, as the condition is tested first.
    template<typename Done>
    bool wait(Done done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::milliseconds(WaitMs), done);
    }

    mosquitto* m_mosq = nullptr;
    const char* m_subscribeTo;
    const char* m_answerOn;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_subscribed = false;
    qint64 m_received = 0;
};

void BM_MosquittoRoundTrip(benchmark::State& state)
{
    if (!s_env->ready()) {
        state.SkipWithError(qPrintable(s_env->error()));
        return;
    }
    // Also part of the client ids: a broker drops an existing connection when another client
    // arrives with the same id.
    const std::string suffix = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    const std::string ping = "bench/" + suffix + "/ping";
    const std::string pong = "bench/" + suffix + "/pong";
    // Only the ponger has an answer topic. If both had one, a single ping would bounce between
    // them without end.
    BareClient pinger(("pinger-" + suffix).c_str(), pong.c_str(), nullptr);
    BareClient ponger(("ponger-" + suffix).c_str(), ping.c_str(), pong.c_str());
    if (!pinger.start(s_env->broker.host(), s_env->broker.port())
        || !ponger.start(s_env->broker.host(), s_env->broker.port())) {
        state.SkipWithError("the bare clients could not connect or subscribe");
        return;
    }
    const QByteArray payload = messageText(0).toUtf8();
    for (auto _ : state) {
        const qint64 expected = pinger.received() + 1;
        pinger.publish(ping.c_str(), payload);
        if (!pinger.waitReceived(expected)) {
            state.SkipWithError("no answer within the time limit");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ParseOnly)->Arg(0)->Arg(1);
BENCHMARK(BM_Dispatch)->Arg(0)->Arg(1);
// Real time is needed here because the measuring thread mostly waits, and its CPU time would miss
// the broker and the network. It also adds "/real_time" to the names that main looks up.
BENCHMARK(BM_MosquittoRoundTrip)->UseRealTime();
BENCHMARK(BM_ImRoundTrip)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Removes the benchmark flags it knows from argv, so what is left over can be reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    mosquitto_lib_init();

    KcBenchServices env;
    s_env = &env;
    // The outcome is not tested here: without a broker the two round trips skip themselves with
    // the error, and the parse and dispatch benchmarks still run.
    env.start(false);
    // The measurement needs none of the connection and group lines.
    QLoggingCategory::setFilterRules(QStringLiteral("kc.*.info=false\nkc.*.debug=false"));

    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The names must match the registered ones, argument included. A ratio of 0.5 would mean that
    // a dispatch takes twice as long as the parse alone.
    reporter.printRatio("dispatch / parse only, hand-up (messages per second)", "BM_Dispatch/0", "BM_ParseOnly/0");
    reporter.printRatio("dispatch / parse only, class over (messages per second)", "BM_Dispatch/1", "BM_ParseOnly/1");
    reporter.printRatio("IM client / bare libmosquitto (round trips per second)", "BM_ImRoundTrip/real_time",
                        "BM_MosquittoRoundTrip/real_time");
    s_env = nullptr;
    mosquitto_lib_cleanup();
    return 0;
}
