/*
 * Hosts a set of classrooms in one process and drives their load from a single timer. setUp()
 * builds and starts them, and the "ready" line goes out once the last has announced itself.
 * command() then turns the "go" line into a send schedule and two one-shot timers, one that starts
 * tick() and one that calls finish(). The classrooms all count into m_tally, which finish() prints
 * as the report before it ends the program. Standard output carries the protocol, so nothing else
 * may be printed there.
 */
#include "kcscaleworker.h"

#include "kcprocessusage.h"
#include "kcscaleclassroom.h"
#include "kcscaleconstants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>

using namespace KcScaleConstants;

namespace {

// Wall-clock time, because the start time comes from another process. It moves in steps of 1000,
// as the source counts whole milliseconds.
qint64 nowUs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

// Standard output is a pipe here and thus buffered in blocks; without the flush a line could sit
// in the buffer while the coordinator waits for it.
void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// Only prepares the timers: m_progress starts at the end of setUp(), m_tick when the load begins.
// The tick is precise because its own lateness is measured.
KcScaleWorker::KcScaleWorker(QObject* parent)
    : QObject(parent)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &KcScaleWorker::tick);
    m_progress.setInterval(ProgressMs);
    connect(&m_progress, &QTimer::timeout, this, &KcScaleWorker::printProgress);
}

// The classrooms are made without a parent, so they are deleted here. This runs before the members
// are destroyed, so m_tally, which they point to, is still alive.
KcScaleWorker::~KcScaleWorker()
{
    qDeleteAll(m_classrooms);
}

bool KcScaleWorker::setUp(const QJsonObject& setup)
{
    const QString brokerHost = setup.value("brokerHost").toString();
    const quint16 brokerPort = quint16(setup.value("brokerPort").toInt());
    const double eventsPerSecond = setup.value("eventsPerSecond").toDouble();
    const double strokesPerSecond = setup.value("strokesPerSecond").toDouble();
    const QJsonArray groups = setup.value("groups").toArray();
    // The rates must be above zero because the periods are computed by dividing by them.
    if (brokerHost.isEmpty() || brokerPort == 0 || eventsPerSecond <= 0 || strokesPerSecond <= 0 || groups.isEmpty()) {
        printLine(QByteArray(ErrorWord) + " unusable set-up");
        return false;
    }
    // The time between two sends of one classroom: 20 strokes per second give 50000 us.
    m_eventPeriodUs = qint64(1e6 / eventsPerSecond);
    m_strokePeriodUs = qint64(1e6 / strokesPerSecond);

    // Filled once and reused for all classrooms; only storeFolder changes in the loop, so that no
    // two relays share a store.
    KcWebDataSettings relay;
    relay.serviceUrl = setup.value("serviceUrl").toString();
    relay.brokerHost = brokerHost;
    relay.brokerPort = brokerPort;
    relay.brokerUser = QLatin1String(RelayUser);
    relay.brokerPassword = setup.value("relayPassword").toString();
    relay.reconnectIntervalMs = 1000;
    const QDir storeRoot(setup.value("storeRoot").toString());

    for (const QJsonValue& groupValue : groups) {
        const QJsonObject group = groupValue.toObject();
        const QJsonArray members = group.value("members").toArray();
        for (int i = 0; i < members.size(); ++i) {
            const QJsonObject member = members.at(i).toObject();
            KcScaleClassroom::Account account;
            account.uid = member.value("uid").toString();
            account.sign = member.value("sign").toString();
            account.course = group.value("course").toString();
            account.speaker = i == 0;
            account.groupSize = members.size();
            relay.storeFolder = storeRoot.filePath(account.uid);
            auto* classroom = new KcScaleClassroom(account, relay, brokerHost, brokerPort, &m_tally);
            connect(classroom, &KcScaleClassroom::sigReady, this, &KcScaleWorker::onClassroomReady);
            // Only reports the failure. It is the coordinator that gives up the step when it reads
            // the line.
            connect(classroom, &KcScaleClassroom::sigFailed, this, [](const QString& why) {
                printLine(QByteArray(ErrorWord) + ' ' + why.toUtf8());
            });
            m_classrooms.append(classroom);
        }
    }
    // Started only after all are in the list: onClassroomReady() compares with its size, and a
    // classroom ready too early could match a half-filled list and print "ready" too soon.
    for (KcScaleClassroom* classroom : m_classrooms)
        classroom->start();
    m_progress.start();
    return true;
}

// Counts signals, not classrooms, so each classroom must announce itself no more than once.
void KcScaleWorker::onClassroomReady()
{
    if (++m_ready == m_classrooms.size()) {
        m_progress.stop();
        printLine(ReadyLine);
    }
}

void KcScaleWorker::printProgress()
{
    int signedIn = 0, inGroup = 0, inRoom = 0;
    for (const KcScaleClassroom* classroom : m_classrooms) {
        signedIn += classroom->isSignedIn() ? 1 : 0;
        inGroup += classroom->isInGroup() ? 1 : 0;
        inRoom += classroom->isInRoom() ? 1 : 0;
    }
    printLine(QStringLiteral("%1 of %2 classrooms: %3 signed in, %4 in their group, %5 in their room")
                  .arg(QLatin1String(ProgressWord))
                  .arg(m_classrooms.size())
                  .arg(signedIn)
                  .arg(inGroup)
                  .arg(inRoom)
                  .toUtf8());
}

// Expects exactly four words: "go", start, load and drain, all in milliseconds. With a load of
// 20000 the sending ends 20 s after the start. It must follow setUp(), which fills the classrooms
// and the periods used here.
void KcScaleWorker::command(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 4 || words.at(0) != QLatin1String(GoWord)) {
        printLine(QByteArray(ErrorWord) + " unknown command");
        return;
    }
    const qint64 startUs = words.at(1).toLongLong() * 1000;
    const qint64 loadMs = words.at(2).toLongLong();
    const qint64 drainMs = words.at(3).toLongLong();
    m_endUs = startUs + loadMs * 1000;
    // Each classroom starts at a random phase, so the load is spread over the period.
    auto* random = QRandomGenerator::global();
    for (KcScaleClassroom* classroom : m_classrooms) {
        Sender sender;
        sender.classroom = classroom;
        sender.nextEventUs = startUs + qint64(random->bounded(double(m_eventPeriodUs)));
        // A listener never draws: its next stroke lies at the largest possible time, so the loop
        // in tick() never finds it due.
        sender.nextStrokeUs = classroom->isSpeaker() ? startUs + qint64(random->bounded(double(m_strokePeriodUs)))
                                                     : std::numeric_limits<qint64>::max();
        m_senders.append(sender);
    }
    // 0 when the start has already passed; the first tick then sends at once whatever has fallen
    // due since.
    const qint64 untilStartMs = qMax<qint64>(0, (startUs - nowUs()) / 1000);
    QTimer::singleShot(int(untilStartMs), this, [this] {
        m_sending = true;
        // Set just before the timer starts, so the first lag is measured from here and not from
        // zero.
        m_lastTickUs = nowUs();
        m_tick.start();
    });
    // Set apart from tick(), so the report comes even if ticks run late. A start 1 s away, 20 s of
    // load and 5 s of drain put it 26 s from now.
    QTimer::singleShot(int(untilStartMs + loadMs + drainMs), this, &KcScaleWorker::finish);
}

void KcScaleWorker::tick()
{
    const qint64 now = nowUs();
    // The gap since the last tick beyond the planned 5 ms: ticks 12 ms apart add 7000 us.
    m_tally.loopLag.add(now - m_lastTickUs - TickMs * 1000);
    m_lastTickUs = now;
    // Tested before sending, so nothing goes out once the end is reached and the drain only waits
    // for what is under way.
    if (now >= m_endUs) {
        m_tick.stop();
        m_sending = false;
        return;
    }
    for (Sender& sender : m_senders) {
        // A late tick sends everything that fell due, so the rate holds on average. The next time
        // is counted from the planned one, not from now, or each delay would shift the schedule
        // for good. What is sent carries the current time; the lateness shows in loopLag instead.
        while (sender.nextEventUs <= now) {
            sender.classroom->sendEvent(now);
            sender.nextEventUs += m_eventPeriodUs;
        }
        while (sender.nextStrokeUs <= now) {
            sender.classroom->drawStroke(now);
            sender.nextStrokeUs += m_strokePeriodUs;
        }
    }
}

// Runs after the drain, so strokes the relays still hold had that long to be stored.
void KcScaleWorker::finish()
{
    qint64 pending = 0;
    for (KcScaleClassroom* classroom : m_classrooms)
        pending += classroom->pendingStrokes();
    const qint64 pid = QCoreApplication::applicationPid();
    // The latencies travel as encoded samples, not as percentiles, so that the coordinator can
    // merge those of several workers.
    const QJsonObject report{
        {"eventsSent", m_tally.eventsSent},
        {"eventsExpected", m_tally.eventsExpected},
        {"eventsDelivered", m_tally.eventsDelivered},
        {"eventLatency", QString::fromLatin1(m_tally.eventLatency.encode())},
        {"strokesAccepted", m_tally.strokesAccepted},
        {"strokesRefused", m_tally.strokesRefused},
        {"strokesPending", pending},
        {"batchesStored", m_tally.batchesStored},
        {"batchesExpected", m_tally.batchesExpected},
        {"batchesDelivered", m_tally.batchesDelivered},
        {"batchesFailed", m_tally.batchesFailed},
        {"duplicates", m_tally.duplicates},
        {"batchLatency", QString::fromLatin1(m_tally.batchLatency.encode())},
        {"loopLag", QString::fromLatin1(m_tally.loopLag.encode())},
        {"peakMiB", KcProcessUsage::residentMiB(pid, true)},
        {"cpuSeconds", KcProcessUsage::cpuSeconds(pid)},
        {"threads", QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()},
    };
    // Word, one space, then JSON on one line: the coordinator cuts the line at just that place. It
    // must be out before quit(), as a worker that ends without a report fails the step.
    printLine(QByteArray(ReportWord) + ' ' + QJsonDocument(report).toJson(QJsonDocument::Compact));
    QCoreApplication::quit();
}
