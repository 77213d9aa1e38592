// Sustained whiteboard messages (one per stroke batch of the canvas program) per second through two
// relays in one room, each message counted once it is stored and its number announced to the other
// relay, with 0, 10 and 100 ms of service delay on every request; against the floor of a sender
// that would not batch: one HTTP round trip to the same service per stroke batch. The relay needs
// two round trips (number, post) per post of up to five messages, so its batching has to beat that.
//
//   bench_relay [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "kcbenchservices.h"
#include "kcbenchspin.h"
#include "kcratioreporter.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int WaitMs = 60000;

KcBenchServices* s_env = nullptr;

QString uniqueRoom()
{
    return QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A stroke batch of the size the canvas program sends every 50 ms while drawing.
QJsonObject envelope(int localNum, const QString& room)
{
    QJsonArray commands;
    for (int i = 0; i < 10; ++i)
        commands.append(QJsonObject{{"m_type", i == 0 ? "D" : "M"}, {"x", 100.5 + i}, {"y", 200.25 + i},
                                    {"uid", "1001"}, {"oid", "1001_1700000000_7"}, {"Color", "#ff0000"}});
    return QJsonObject{{"roomid", room},        {"senderUid", 1001},       {"localNum", localNum},
                       {"canvasWidth", 1920.0}, {"canvasHeight", 1080.0}, {"strokeData", QJsonObject{{"cmdarr", commands}}}};
}

QByteArray get(QNetworkAccessManager& manager, const QUrl& url)
{
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->readAll();
}

bool setDelay(int ms)
{
    QNetworkAccessManager manager;
    QUrl url(s_env->services.baseUrl() + "/_test/faults");
    QUrlQuery query;
    query.addQueryItem("endpoint", "*");
    query.addQueryItem("mode", ms > 0 ? "delay" : "none");
    query.addQueryItem("count", "-1");
    query.addQueryItem("ms", QString::number(ms));
    url.setQuery(query);
    return QJsonDocument::fromJson(get(manager, url)).object().value("success").toBool();
}

// Runs the event loop until done() or the deadline; false on the deadline.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = WaitMs)
{
    return kcSpinUntil(done, timeoutMs, 5);
}

std::unique_ptr<KcWebDataCommunite> enteredRelay(const QString& room)
{
    KcWebDataSettings settings;
    settings.serviceUrl = s_env->services.baseUrl();
    settings.brokerHost = s_env->broker.host();
    settings.brokerPort = s_env->broker.port();
    auto relay = std::make_unique<KcWebDataCommunite>(settings);
    bool subscribed = false;
    QObject::connect(relay->findChild<MqttClient*>(), &MqttClient::subscribed, [&subscribed] { subscribed = true; });
    relay->setRoomID(room);
    if (!spinUntil([&] { return subscribed; }))
        return nullptr;
    return relay;
}

// Messages per iteration: enough for several batches, few enough that a delayed service ends soon.
int messagesFor(int delayMs)
{
    return delayMs > 0 ? 20 : 200;
}

void BM_RelayThroughput(benchmark::State& state)
{
    const int delayMs = int(state.range(0));
    if (!s_env->ready() || !setDelay(delayMs)) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return;
    }
    const QString room = uniqueRoom();
    auto sender = enteredRelay(room);
    auto receiver = enteredRelay(room);
    if (!sender || !receiver) {
        state.SkipWithError("relays did not enter the room");
        return;
    }
    qint64 stored = 0;
    qint64 heard = 0;
    QObject::connect(sender.get(), &KcWebDataCommunite::sigNewIndex, [&stored] { ++stored; });
    QObject::connect(receiver.get(), &KcWebDataCommunite::sigIndexUpdate, [&heard] { ++heard; });

    const int messages = messagesFor(delayMs);
    int localNum = 0;
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i) {
            const QJsonObject message = envelope(++localNum, room);
            // A full queue refuses: let the sender drain it.
            if (!sender->mSendDataToServer(message)
                && !spinUntil([&] { return sender->mSendDataToServer(message); })) {
                state.SkipWithError("the queue did not drain");
                return;
            }
        }
        if (!spinUntil([&] { return sender->pendingMessages() == 0 && heard == stored; })) {
            state.SkipWithError("messages were not stored and announced in time");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * messages);
    state.counters["messages_per_batch"] = stored > 0 ? double(state.iterations() * messages) / double(stored) : 0.0;
    setDelay(0);
}

// The floor: one round trip per stroke batch to the same service, carrying its message. It goes to a
// number that already holds the same text, so that the service answers success without storing or
// announcing anything: what is measured is the round trip alone, with no relay in the process.
void BM_RoundTripFloor(benchmark::State& state)
{
    const int delayMs = int(state.range(0));
    if (!s_env->ready() || !setDelay(0)) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return;
    }
    const QString room = uniqueRoom();
    const QByteArray base = s_env->services.baseUrl().toUtf8();
    QNetworkAccessManager manager;
    const QByteArray seq = get(manager, QUrl(QString::fromUtf8(base + "/getserialnumber"))).trimmed();
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{envelope(1, room)}).toJson());
    const QUrl post = QUrl::fromEncoded(base + "/setmsg?curseq=" + seq + "&content=" + QUrl::toPercentEncoding(text)
                                        + "&room=" + QUrl::toPercentEncoding(room));
    if (!QJsonDocument::fromJson(get(manager, post)).object().value("success").toBool() || !setDelay(delayMs)) {
        state.SkipWithError("the service refused the floor's message");
        return;
    }
    const int messages = messagesFor(delayMs);
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i) {
            if (!QJsonDocument::fromJson(get(manager, post)).object().value("success").toBool()) {
                state.SkipWithError("the service refused a round trip");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * messages);
    setDelay(0);
}

BENCHMARK(BM_RoundTripFloor)->Arg(0)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayThroughput)->Arg(0)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    KcBenchServices env;
    s_env = &env;
    env.start(true);
    // The relay logs each retry and connection at info level; the measurement needs none of it.
    QLoggingCategory::setFilterRules(QStringLiteral("kc.wbrelay.info=false"));

    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("relay / one round trip per stroke batch, no service delay (messages per second)",
                        "BM_RelayThroughput/0/real_time", "BM_RoundTripFloor/0/real_time");
    reporter.printRatio("relay / one round trip per stroke batch, 10 ms service delay (messages per second)",
                        "BM_RelayThroughput/10/real_time", "BM_RoundTripFloor/10/real_time");
    reporter.printRatio("relay / one round trip per stroke batch, 100 ms service delay (messages per second)",
                        "BM_RelayThroughput/100/real_time", "BM_RoundTripFloor/100/real_time");
    s_env = nullptr;
    return 0;
}
