/*
 * Tests the batching of stroke commands and the registry of actions. The pacer, which decides when
 * queued posts are handed over, is run alone on a hand-driven clock, so its times can be checked
 * to the millisecond. The wrapper around it is then used with real threads and real time, where a
 * RecordingTarget collects the batches and only completeness and order are checked. The remaining
 * tests look at which other event-center calls the wrapper passes on to its target, and at how
 * KcActionsManager treats repeated and null actions.
 */
#include "ikcaction.h"
#include "ikcbatchclock.h"
#include "ikceventcenter.h"
#include "ikcframeuseractionscontroller.h"
#include "ikcnetstrokecontroller.h"
#include "kcactionsmanager.h"
#include "kcbasecustomaction.h"
#include "kceventcenterwrapper.h"
#include "kcstrokebatchpacer.h"

#include <QJsonArray>
#include <QMutex>
#include <QStringList>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

// Time stands still until a test writes to now, so no result depends on the speed of the machine.
// restart only marks the moment from which elapsedMs counts.
class ManualClock : public IKcBatchClock
{
public:
    void restart() override { m_start = now; }
    qint64 elapsedMs() const override { return now - m_start; }
    qint64 now = 0;

private:
    qint64 m_start = 0;
};

// Keeps every call made on it; batches are kept whole.
class RecordingTarget : public QObject, public IKcEventCenter
{
public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject& batch) override
    {
        // Batches may arrive on another thread while the test thread reads them through taken(),
        // so both take the lock.
        QMutexLocker lock(&mutex);
        batches.append(batch);
    }
    // Unlike the batches, these names are written without the lock, so calls may be read only when
    // the forwarding runs on the test's own thread.
    void setWebDataCommunite(IKcWebDataCommunite*) override { calls << "setWebDataCommunite"; }
    void setNetStrokeController(IKcNetStrokeController*) override { calls << "setNetStrokeController"; }
    void requestHistoryData() override { calls << "requestHistoryData"; }
    void requestWholeHistory() override { calls << "requestWholeHistory"; }
    void enterCourseRoom() override { calls << "enterCourseRoom"; }
    void exitCourseRoom() override { calls << "exitCourseRoom"; }
    // A non-null marker, meant only for comparison with null; nothing may be called through it.
    IKcNetStrokeController* getNetStrokeController() override { return reinterpret_cast<IKcNetStrokeController*>(this); }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override { calls << "setNetWorkStateMonitor"; }
    void setNetCanvasOpen(bool) override { calls << "setNetCanvasOpen"; }

    // Returns a copy made under the lock, so the caller can walk through it while more batches
    // come in.
    QList<QJsonObject> taken()
    {
        QMutexLocker lock(&mutex);
        return batches;
    }

    QMutex mutex;
    QList<QJsonObject> batches;
    QStringList calls;
};

class WatchRecorder : public QObject, public IKcFrameUserActionsController
{
public:
    QObject* getObject() override { return this; }
    void reportUserAction(const QString&, const QVariantMap&) override {}
    void reportUserAction(const QString&) override {}
    // Keeps repeats and order, because the registry test compares the complete sequence. The other
    // overrides exist only to satisfy the interface.
    void watchAction(IKcAction* action) override { watched.append(action); }
    void setDefaultInfo(const QVariantMap&) override {}
    void setActionInfo(const QVariantMap&) override {}
    QString actionName(const QString&) override { return {}; }
    int loadActionInfo(const QString&) override { return -1; }
    void setUserActionManager(IKcUserActionManager*) override {}
    QList<IKcAction*> watched;
};

// How posts are split into batches depends on timing, so tests with real threads count commands
// and not batches.
int commandCount(const QList<QJsonObject>& batches)
{
    int count = 0;
    for (const QJsonObject& batch : batches)
        count += batch.value("cmdarr").toArray().size();
    return count;
}

} // namespace

class TstStrokeBatching : public QObject
{
    Q_OBJECT

private slots:
    void pacing_data();
    void pacing();
    void postingThreadsArriveOnceInOrder();
    void stopAndRestart();
    void forwarding_data();
    void forwarding();
    void actionsRegistry();
};

void TstStrokeBatching::pacing_data()
{
    // The second column reads "time:posts", with posts numbered from 0 by their place in the first
    // column. "30:1,2,3" means that the posts made at 10, 20 and 30 ms leave together at 30 ms.
    // The cases 47 and 49 lie on the two sides of the limit: the one waits until 50, the other
    // goes at once.
    QTest::addColumn<QList<int>>("posts");
    QTest::addColumn<QString>("handOvers");
    QTest::newRow("quiet timeout sends nothing") << QList<int>{} << "";
    QTest::newRow("first post after a quiet spell at once") << QList<int>{130} << "130:0";
    QTest::newRow("10 and 20 ms posts leave together at 40") << QList<int>{0, 10, 20} << "0:0 40:1,2";
    QTest::newRow("steady drawing about every 30 ms")
        << QList<int>{0, 10, 20, 30, 40, 50, 60, 70} << "0:0 30:1,2,3 60:4,5,6 110:7";
    QTest::newRow("a post near the cycle's end goes at once") << QList<int>{0, 49} << "0:0 49:1";
    QTest::newRow("a post 47 ms on waits out the cycle") << QList<int>{0, 47} << "0:0 50:1";
    QTest::newRow("idle again after a quiet cycle") << QList<int>{0, 200} << "0:0 200:1";
}

// The batching thread's waits, run on the manual clock: each wait ends at its timeout or at the
// next post, whichever comes first.
void TstStrokeBatching::pacing()
{
    QFETCH(QList<int>, posts);
    QFETCH(QString, handOvers);
    ManualClock clock;
    KcStrokeBatchPacer pacer(&clock);
    // The pacer has to be started before its first wait is asked for.
    pacer.begin();
    QList<int> queue;
    QStringList sent;
    int next = 0;
    // Running 300 ms past the last post leaves time for late hand-overs, which would show up as
    // extra entries in the result.
    const int horizon = (posts.isEmpty() ? 0 : posts.last()) + 300;
    while (clock.now < horizon) {
        // An idle pacer with something queued gets no wait at all and goes straight to its next
        // cycle.
        if (!(pacer.idle() && !queue.isEmpty())) {
            const qint64 deadline = clock.now + pacer.waitMs();
            // A post exactly at the deadline still counts as arriving within the wait. The clock
            // jumps to the post, or else to the deadline, so no real time is spent.
            if (next < posts.size() && posts.at(next) <= deadline) {
                clock.now = posts.at(next);
                queue.append(next++);
            } else {
                clock.now = deadline;
            }
        }
        // The pacer sees only the number of queued posts. On false the queue is kept, and its
        // posts leave with a later cycle.
        if (!pacer.cycle(queue.size()))
            continue;
        QStringList ids;
        for (int id : qAsConst(queue))
            ids << QString::number(id);
        sent << QStringLiteral("%1:%2").arg(clock.now).arg(ids.join(','));
        queue.clear();
    }
    QCOMPARE(sent.join(' '), handOvers);
}

void TstStrokeBatching::postingThreadsArriveOnceInOrder()
{
    RecordingTarget target;
    KcEventCenterWrapper wrapper;
    wrapper.setTarget(&target);
    const int threads = 4;
    const int perThread = 300;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes t while the thread runs;
        // the wrapper is shared by reference and outlives the joins below.
        posters.emplace_back([&wrapper, t] {
            for (int n = 0; n < perThread; ++n) {
                wrapper.postStrokeCommand(QJsonObject{{"t", t}, {"n", n}});
                // Pauses at n = 0, 50, ..., 250 stretch the posting over at least 42 ms, so that
                // posts meet the batching thread at different points of its cycle.
                if (n % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    // All 1200 commands must arrive. Polling stops as soon as the number is reached, which is why
    // the count is taken once more after the wait: a command sent twice would raise it.
    QTRY_COMPARE(commandCount(target.taken()), threads * perThread);
    QTest::qWait(120); // a few idle cycles: nothing more may arrive
    const QList<QJsonObject> batches = target.taken();
    QCOMPARE(commandCount(batches), threads * perThread);
    // Holds the next number expected from each thread. Threads may mix freely within a batch, but
    // the numbers of one thread must rise by one, which catches loss, repetition and reordering
    // alike.
    QVector<int> nextOf(threads, 0);
    for (const QJsonObject& batch : batches) {
        QCOMPARE(batch.keys(), QStringList{"cmdarr"});
        const QJsonArray commands = batch.value("cmdarr").toArray();
        // A cycle with nothing queued must not produce a batch.
        QVERIFY(!commands.isEmpty());
        for (const QJsonValue& command : commands) {
            const int t = command["t"].toInt();
            QCOMPARE(command["n"].toInt(), nextOf[t]++);
        }
    }
    // 0 means that running batching was stopped; stopAndRestart shows 1 for a wrapper with nothing
    // to stop.
    QCOMPARE(wrapper.stop(), 0);
}

void TstStrokeBatching::stopAndRestart()
{
    RecordingTarget target;
    KcEventCenterWrapper wrapper;
    wrapper.setTarget(&target);
    // Setting a target starts nothing yet, so there is nothing to stop. The first post starts the
    // batching.
    QCOMPARE(wrapper.stop(), 1);
    wrapper.postStrokeCommand(QJsonObject{{"n", 1}});
    QTRY_COMPARE(commandCount(target.taken()), 1);
    QCOMPARE(wrapper.stop(), 0);
    QCOMPARE(wrapper.stop(), 1);
    // Posting after a stop starts the batching again, without a new setTarget.
    wrapper.postStrokeCommand(QJsonObject{{"n", 2}});
    QTRY_COMPARE(commandCount(target.taken()), 2);
    QCOMPARE(target.taken().last().value("cmdarr").toArray().at(0)["n"].toInt(), 2);
}

void TstStrokeBatching::forwarding_data()
{
    // An empty second column means that the wrapper swallows the call; this holds for the monitor
    // and the canvas state.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("web data") << "setWebDataCommunite" << QStringList{"setWebDataCommunite"};
    QTest::newRow("controller") << "setNetStrokeController" << QStringList{"setNetStrokeController"};
    QTest::newRow("history") << "requestHistoryData" << QStringList{"requestHistoryData"};
    QTest::newRow("whole history") << "requestWholeHistory" << QStringList{"requestWholeHistory"};
    QTest::newRow("enter") << "enterCourseRoom" << QStringList{"enterCourseRoom"};
    QTest::newRow("exit") << "exitCourseRoom" << QStringList{"exitCourseRoom"};
    QTest::newRow("monitor") << "setNetWorkStateMonitor" << QStringList{};
    QTest::newRow("canvas open") << "setNetCanvasOpen" << QStringList{};
}

void TstStrokeBatching::forwarding()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, reached);
    RecordingTarget target;
    KcEventCenterWrapper wrapper;
    wrapper.setTarget(&target);
    // Calls go through the interface pointer, as code that knows only IKcEventCenter would make
    // them.
    IKcEventCenter* center = &wrapper;
    if (operation == "setWebDataCommunite")
        center->setWebDataCommunite(nullptr);
    else if (operation == "setNetStrokeController")
        center->setNetStrokeController(nullptr);
    else if (operation == "requestHistoryData")
        center->requestHistoryData();
    else if (operation == "requestWholeHistory")
        center->requestWholeHistory();
    else if (operation == "enterCourseRoom")
        center->enterCourseRoom();
    else if (operation == "exitCourseRoom")
        center->exitCourseRoom();
    else if (operation == "setNetWorkStateMonitor")
        center->setNetWorkStateMonitor(nullptr);
    else
        center->setNetCanvasOpen(true);
    // Read without waiting, so these calls must reach the target before they return, unlike the
    // batched stroke commands.
    QCOMPARE(target.calls, reached);
    QCOMPARE(center->getObject(), &target);
    // The target does have a controller to offer, which proves that the null below is the
    // wrapper's own answer and not a forwarded one.
    QVERIFY(target.getNetStrokeController());
    QCOMPARE(center->getNetStrokeController(), nullptr);
}

void TstStrokeBatching::actionsRegistry()
{
    WatchRecorder watcher;
    KcActionsManager manager(&watcher);
    KcBaseCustomAction first(nullptr);
    KcBaseCustomAction later(nullptr);
    KcBaseCustomAction other(nullptr);
    // Two actions share an id on purpose: the later one replaces the first in the lookup.
    first.setID("ID_PEN");
    later.setID("ID_PEN");
    other.setID("ID_ERASER");
    manager.addAction(&first);
    manager.addAction(&other);
    manager.addAction(&later);
    manager.addAction(nullptr);
    QCOMPARE(manager.getAction("ID_PEN"), static_cast<IKcAction*>(&later));
    QCOMPARE(manager.getAction("ID_ERASER"), static_cast<IKcAction*>(&other));
    QCOMPARE(manager.getAction("ID_NONE"), nullptr);
    // Replacing an action doesn't undo its watch, so the first one is still listed. The null
    // action was neither stored nor watched.
    QCOMPARE(watcher.watched, (QList<IKcAction*>{&first, &other, &later}));
    // Both ways of finding the interface at run time must work, by type and by its identifier
    // string, as plugin-style callers hold only a QObject.
    QVERIFY(qobject_cast<Slatecore::IKcActionsManager*>(&manager));
    QVERIFY(manager.qt_metacast(IKcActionsManager_iid));
}

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TstStrokeBatching)
#include "tst_strokebatching.moc"
