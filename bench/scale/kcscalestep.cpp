/*
 * Runs one load step in a single blocking call: it makes the accounts, starts the broker, then the
 * services that sign in to it, then the workers, and talks to the workers in text lines over their
 * standard input and output. awaitLines() is the barrier between the phases, passed once for
 * "ready" and once for "report". No event loop runs here, so process input and output move only
 * inside the waitFor calls. Results and errors gather in m_result; a stage that fails returns it
 * early with ok still false.
 */
#include "kcscalestep.h"

#include "kcclassroomservices.h"
#include "kclatencysamples.h"
#include "kcmosquitto.h"
#include "kcprocessusage.h"
#include "kcscaleconstants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>
#include <vector>

using namespace KcScaleConstants;

namespace {

// Id128 gives 32 hex digits without braces or hyphens, so the secret needs no escaping in JSON.
QString newSecret()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Gives 0 when the file cannot be opened or does not hold a number.
qint64 pidFromFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Course numbers and classroom ids of the load, apart from the demo's.
QString courseOf(int group)
{
    return QStringLiteral("97%1").arg(group, 4, 10, QLatin1Char('0'));
}

// The group is padded to four digits and the member is a single digit, so no two classrooms share
// an id: group 3, member 2 gives "500032", in course "970003".
QString uidOf(int group, int member)
{
    return QStringLiteral("5%1%2").arg(group, 4, 10, QLatin1Char('0')).arg(member);
}

} // namespace

// options.processes must be at least 1, since run() deals the groups out modulo it, and loadMs
// must be above 0, since the CPU shares are divided by loadSeconds.
KcScaleStep::KcScaleStep(const Options& options)
    : m_options(options)
{
    m_result.groups = options.groups;
    m_result.processes = options.processes;
    m_result.loadSeconds = options.loadMs / 1000.0;
}

// Call it once per object: the counts are added onto m_result, which is not reset between runs.
KcScaleResult KcScaleStep::run()
{
    // Holds the logs and the stores and is deleted on return. Declared first, it is destroyed
    // last, after the processes that write into it.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        m_result.error = QStringLiteral("no temporary folder");
        return m_result;
    }

    // Every classroom signs in with an account of its own, as the back end's signatures make them.
    const QString relayPassword = newSecret();
    const QString servicesPassword = newSecret();
    // All relays share the one RelayUser account; the IM client of each classroom gets its own uid
    // and sign in the loop below.
    QHash<QString, QString> accounts{{QLatin1String(RelayUser), relayPassword},
                                     {QLatin1String(ServicesUser), servicesPassword}};
    std::vector<QJsonArray> groupsOfWorker(size_t(m_options.processes));
    for (int g = 0; g < m_options.groups; ++g) {
        QJsonArray members;
        for (int m = 0; m < ClassroomsPerGroup; ++m) {
            const QString uid = uidOf(g, m);
            const QString sign = newSecret();
            accounts.insert(uid, sign);
            members.append(QJsonObject{{"uid", uid}, {"sign", sign}});
        }
        // Groups are dealt out in turn and stay whole within one worker: with 5 groups and 2
        // processes, worker 0 gets groups 0, 2 and 4, worker 1 gets 1 and 3. The order of members
        // matters too, as the worker makes the first one the speaker.
        groupsOfWorker[size_t(g % m_options.processes)].append(QJsonObject{{"course", courseOf(g)}, {"members", members}});
    }

    KcMosquitto broker;
    broker.useShippedConfig();
    broker.setUsers(accounts);
    // The broker has to be up before anything else starts: the services and the workers are given
    // its address. It must also know every account by then.
    if (!broker.start(30000)) {
        m_result.error = QStringLiteral("mosquitto: ") + broker.errorString();
        return m_result;
    }
    KcClassroomServices services;
    services.useBroker(broker, ServicesUser, servicesPassword, KcClassroomServices::BrokerRole::Announce);
    // Every classroom's relay keeps two connections to the back end open.
    services.setExtraArguments({"--workers", QString::number(2 * ClassroomsPerGroup * m_options.groups + 16)});
    services.setLogFile(dir.filePath(QStringLiteral("classroom-services.log")));
    if (!services.start()) {
        m_result.error = QStringLiteral("classroom-services: ") + services.errorString();
        return m_result;
    }

    // Owns the processes, while the list below only points at them. On an early return this vector
    // is destroyed before services and broker, and destroying a QProcess kills it, so no worker
    // outlives the step.
    std::vector<std::unique_ptr<QProcess>> owned;
    QList<QProcess*> workers;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_scale_worker");
    for (int p = 0; p < m_options.processes; ++p) {
        // With fewer groups than processes some workers would have nothing to host, and setUp()
        // rejects an empty group list as an error.
        if (groupsOfWorker[size_t(p)].isEmpty())
            continue;
        auto worker = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Warnings only: a relay logs every room it enters.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.info=false;*.debug=false"));
        environment.insert(QStringLiteral("KC_DATA_ROOT"), dir.filePath(QStringLiteral("data")));
        worker->setProcessEnvironment(environment);
        worker->setStandardErrorFile(dir.filePath(QStringLiteral("worker-%1.log").arg(p)));
        worker->start(program, QStringList());
        if (!worker->waitForStarted(10000)) {
            m_result.error = QStringLiteral("cannot start %1").arg(program);
            return m_result;
        }
        const QJsonObject setup{{"brokerHost", broker.host()},
                                {"brokerPort", broker.port()},
                                {"serviceUrl", services.baseUrl()},
                                {"relayPassword", relayPassword},
                                {"storeRoot", dir.filePath(QStringLiteral("stores"))},
                                {"eventsPerSecond", m_options.eventsPerSecond},
                                {"strokesPerSecond", m_options.strokesPerSecond},
                                {"groups", groupsOfWorker[size_t(p)]}};
        // Compact JSON contains no line breaks, so the whole set-up arrives as the one line the
        // worker expects.
        worker->write(QJsonDocument(setup).toJson(QJsonDocument::Compact) + '\n');
        worker->waitForBytesWritten(5000);
        workers.append(worker.get());
        owned.push_back(std::move(worker));
    }

    // Sign-in takes longer with more classrooms, so the limit grows with the load: 4 groups get
    // 61200 ms.
    const int readyTimeoutMs = 60000 + m_options.groups * 300;
    if (!awaitLines(workers, ReadyLine, readyTimeoutMs, nullptr))
        return m_result;

    // One second ahead, so that each worker can have its line before the load begins. All
    // processes run on this machine and read the same clock, so they start together.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() + 1000;
    for (QProcess* worker : workers) {
        worker->write(QStringLiteral("%1 %2 %3 %4\n").arg(QLatin1String(GoWord)).arg(startMs).arg(m_options.loadMs).arg(m_options.drainMs).toUtf8());
        // Nothing runs this process's event loop during the load: the line goes out now.
        worker->waitForBytesWritten(5000);
    }

    // The back ends' CPU over the load window.
    const qint64 brokerPid = pidFromFile(broker.pidFile());
    const qint64 servicesPid = services.processId();
    // The CPU baselines must be read when the load starts; read earlier, they would count idle
    // time into the window.
    QThread::msleep(quint64(qMax<qint64>(0, startMs - QDateTime::currentMSecsSinceEpoch())));
    const double brokerStart = KcProcessUsage::cpuSeconds(brokerPid);
    const double servicesStart = KcProcessUsage::cpuSeconds(servicesPid);
    QList<QJsonObject> reports;
    QDeadlineTimer loadEnd(m_options.loadMs);
    while (!loadEnd.hasExpired())
        QThread::msleep(quint64(qMin<qint64>(100, qMax<qint64>(1, loadEnd.remainingTime()))));
    // CPU seconds over wall seconds, so 100 means one core fully busy: 30 CPU seconds in a 20 s
    // load give 150.
    m_result.brokerCpuPercent = 100.0 * (KcProcessUsage::cpuSeconds(brokerPid) - brokerStart) / m_result.loadSeconds;
    m_result.servicesCpuPercent = 100.0 * (KcProcessUsage::cpuSeconds(servicesPid) - servicesStart) / m_result.loadSeconds;

    // The load is over by now, so the limit covers the drain plus a minute of slack for the
    // reports to be written and read.
    if (!awaitLines(workers, ReportWord, m_options.drainMs + 60000, &reports))
        return m_result;

    // The samples themselves are merged and the quantiles taken afterwards, because percentiles of
    // separate workers cannot be averaged into one of the whole.
    KcLatencySamples events;
    KcLatencySamples batches;
    for (const QJsonObject& report : reports) {
        events.merge(KcLatencySamples::decode(report.value("eventLatency").toString().toLatin1()));
        batches.merge(KcLatencySamples::decode(report.value("batchLatency").toString().toLatin1()));
        m_result.eventsExpected += report.value("eventsExpected").toVariant().toLongLong();
        m_result.eventsDelivered += report.value("eventsDelivered").toVariant().toLongLong();
        m_result.batchesExpected += report.value("batchesExpected").toVariant().toLongLong();
        m_result.batchesDelivered += report.value("batchesDelivered").toVariant().toLongLong();
        m_result.strokesAccepted += report.value("strokesAccepted").toVariant().toLongLong();
        // Strokes still pending after the drain count as lost, just like those the full queue
        // refused.
        m_result.strokesLost += report.value("strokesRefused").toVariant().toLongLong()
                                + report.value("strokesPending").toVariant().toLongLong();
        m_result.duplicates += report.value("duplicates").toVariant().toLongLong();
        const double runSeconds = (m_options.loadMs + m_options.drainMs) / 1000.0;
        m_result.workerCpuPercent = qMax(m_result.workerCpuPercent, 100.0 * report.value("cpuSeconds").toDouble() / runSeconds);
        m_result.workerPeakMiB = qMax(m_result.workerPeakMiB, report.value("peakMiB").toDouble());
        // Lag is not merged: the worst worker's p99 is kept, so that one overloaded process is not
        // hidden among punctual ones.
        const KcLatencySamples lag = KcLatencySamples::decode(report.value("loopLag").toString().toLatin1());
        m_result.loopLagP99Ms = qMax(m_result.loopLagP99Ms, lag.quantileMs(0.99));
    }
    m_result.eventP50Ms = events.quantileMs(0.50);
    m_result.eventP99Ms = events.quantileMs(0.99);
    m_result.batchP50Ms = batches.quantileMs(0.50);
    m_result.batchP99Ms = batches.quantileMs(0.99);

    for (QProcess* worker : workers) {
        worker->closeWriteChannel();
        // Also false when the worker had already ended, and kill() then does nothing. After a real
        // kill the second wait collects the process.
        if (!worker->waitForFinished(10000))
            worker->kill();
        worker->waitForFinished(5000);
    }
    m_result.ok = true;
    return m_result;
}

// Polls the workers in turn until each has printed its word. False means m_result.error is set: by
// a worker's error line, by one that exited early, or by the timeout. The reports are appended in
// order of arrival, not of workers.
bool KcScaleStep::awaitLines(const QList<QProcess*>& workers, const char* word, int timeoutMs, QList<QJsonObject>* reports)
{
    QSet<QProcess*> waiting(workers.cbegin(), workers.cend());
    const QByteArray prefix(word);
    const QDeadlineTimer deadline(timeoutMs);
    while (!waiting.isEmpty() && !deadline.hasExpired()) {
        for (QProcess* worker : workers) {
            if (!waiting.contains(worker))
                continue;
            // A short wait per worker, so a silent one delays the others by 20 ms at most. The
            // deadline is checked once per round.
            worker->waitForReadyRead(20);
            // Only whole lines are taken; a report that has arrived in part stays buffered until
            // its line break comes.
            while (worker->canReadLine()) {
                const QByteArray line = worker->readLine().trimmed();
                if (line.startsWith(ErrorWord)) {
                    m_result.error = QString::fromUtf8(line);
                    return false;
                }
                // Kept to tell, if the wait times out, how far this worker got.
                if (line.startsWith(ProgressWord))
                    m_lastProgress[worker] = QString::fromUtf8(line);
                if (!line.startsWith(prefix))
                    continue;
                waiting.remove(worker);
                // Skips the word and the one space after it: for "report {...}" the prefix is 6
                // long and the JSON starts at 7.
                if (reports)
                    reports->append(QJsonDocument::fromJson(line.mid(prefix.size() + 1)).object());
            }
            // Checked after the lines are read, since a worker quits right after its report: one
            // that has delivered its word is no longer in waiting and may end.
            if (worker->state() == QProcess::NotRunning && waiting.contains(worker)) {
                m_result.error = QStringLiteral("a worker ended (code %1) before \"%2\"").arg(worker->exitCode()).arg(QLatin1String(word));
                return false;
            }
        }
    }
    if (!waiting.isEmpty())
        m_result.error = QStringLiteral("%1 of %2 worker(s) did not say \"%3\" within %4 ms")
                             .arg(waiting.size())
                             .arg(workers.size())
                             .arg(QLatin1String(word))
                             .arg(timeoutMs);
    // Adds nothing on success, when waiting is empty.
    for (QProcess* worker : waiting)
        m_result.error += QStringLiteral("; ") + m_lastProgress.value(worker, QStringLiteral("no progress"));
    return waiting.isEmpty();
}
