// Sustained whiteboard messages per second through two relays in one room (post, MQTT
// announcement heard by the other relay) with 0 and 100 ms of service delay on every request,
// against a naive sender that posts each message alone with its own number request; and the
// relay's local SQLite store (insert, first row of a room) against a plain QMap.
//
//   bench_relay [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "kcbenchservices.h"
#include "kcbenchspin.h"
#include "kclocalstore.h"
#include "kcratioreporter.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int WaitMs = 60000;
constexpr int StoreRooms = 10;
constexpr int StoreRowsPerRoom = 100;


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
    settings.storeFolder = QDir(s_env->roots.path()).filePath("store");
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

// The baseline: each message alone, with its own number request and post, one after the other.
void BM_NaivePost(benchmark::State& state)
{
    const int delayMs = int(state.range(0));
    if (!s_env->ready() || !setDelay(delayMs)) {
        state.SkipWithError(qPrintable("services not ready: " + s_env->error()));
        return;
    }
    const QString room = uniqueRoom();
    const QByteArray base = s_env->services.baseUrl().toUtf8();
    QNetworkAccessManager manager;
    const int messages = messagesFor(delayMs);
    int localNum = 0;
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i) {
            const QByteArray seq = get(manager, QUrl(QString::fromUtf8(base + "/getserialnumber"))).trimmed();
            const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{envelope(++localNum, room)}).toJson());
            const QUrl post = QUrl::fromEncoded(base + "/setmsg?curseq=" + seq + "&content=" + QUrl::toPercentEncoding(text)
                                                + "&room=" + QUrl::toPercentEncoding(room));
            if (!QJsonDocument::fromJson(get(manager, post)).object().value("success").toBool()) {
                state.SkipWithError("the service refused a post");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * messages);
    setDelay(0);
}

BENCHMARK(BM_NaivePost)->Arg(0)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayThroughput)->Arg(0)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

QString storedText(int i)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{envelope(i, "store")}).toJson(QJsonDocument::Compact));
}

void BM_StoreInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    KcLocalStore store;
    if (!dir.isValid() || !store.openLocalStore(dir.path())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const QString text = storedText(1);
    qint64 id = 0;
    for (auto _ : state) {
        ++id;
        if (!store.insertMsg(id, QStringLiteral("room-%1").arg(id % StoreRooms), text)) {
            state.SkipWithError("insert failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The baseline: the same rows in memory.
void BM_MapInsert(benchmark::State& state)
{
    QMap<QString, QMap<qint64, QString>> rooms;
    const QString text = storedText(1);
    qint64 id = 0;
    for (auto _ : state) {
        ++id;
        rooms[QStringLiteral("room-%1").arg(id % StoreRooms)].insert(id, text);
        benchmark::DoNotOptimize(rooms);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreSelectFirst(benchmark::State& state)
{
    QTemporaryDir dir;
    KcLocalStore store;
    if (!dir.isValid() || !store.openLocalStore(dir.path())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    QSqlDatabase::database(store.connectionName()).transaction();
    for (int i = 0; i < StoreRooms * StoreRowsPerRoom; ++i)
        store.insertMsg(i + 1, QStringLiteral("room-%1").arg(i % StoreRooms), storedText(i));
    QSqlDatabase::database(store.connectionName()).commit();
    int i = 0;
    for (auto _ : state) {
        const QMap<qint64, QString> first = store.getAllLocallMsg(QStringLiteral("room-%1").arg(i++ % StoreRooms));
        if (first.size() != 1) {
            state.SkipWithError("no row found");
            return;
        }
        benchmark::DoNotOptimize(first);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MapSelectFirst(benchmark::State& state)
{
    QMap<QString, QMap<qint64, QString>> rooms;
    for (int i = 0; i < StoreRooms * StoreRowsPerRoom; ++i)
        rooms[QStringLiteral("room-%1").arg(i % StoreRooms)].insert(i + 1, storedText(i));
    int i = 0;
    for (auto _ : state) {
        const QMap<qint64, QString>& room = rooms[QStringLiteral("room-%1").arg(i++ % StoreRooms)];
        QMap<qint64, QString> first;
        first.insert(room.firstKey(), room.first());
        benchmark::DoNotOptimize(first);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MapInsert);
BENCHMARK(BM_StoreInsert);
BENCHMARK(BM_MapSelectFirst);
BENCHMARK(BM_StoreSelectFirst);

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

    reporter.printRatio("relay / naive poster, no service delay (messages per second)", "BM_RelayThroughput/0/real_time",
                        "BM_NaivePost/0/real_time");
    reporter.printRatio("relay / naive poster, 100 ms service delay (messages per second)",
                        "BM_RelayThroughput/100/real_time", "BM_NaivePost/100/real_time");
    reporter.printRatio("SQLite store / QMap, insert (rows per second)", "BM_StoreInsert", "BM_MapInsert");
    reporter.printRatio("SQLite store / QMap, first row of a room (reads per second)", "BM_StoreSelectFirst",
                        "BM_MapSelectFirst");
    s_env = nullptr;
    return 0;
}
