/*
 * Plays one classroom of the load: it joins its course group over KcIM and its room over the
 * relay, then sends stamped events and strokes and measures those that arrive. The two joins run
 * independently after start(), and checkReady() reports once when both are through. Strokes come
 * back in steps: a notice names a sequence number, onNotice() requests it, and onDataReady()
 * collects the batches. Counts and latencies go into the tally passed in by the owner.
 */
#include "kcscaleclassroom.h"

#include "kcim.h"
#include "kcimconstants.h"
#include "kcscaleconstants.h"
#include "kcscaletally.h"
#include "kcwebdatacommunite.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <limits>

using namespace KcScaleConstants;

namespace {

// Wall-clock time, so that stamps taken in different worker processes can be subtracted; the steps
// are whole milliseconds, 1000 at a time.
qint64 nowUs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

} // namespace

// The tally is kept as a plain pointer and used unchecked, so it must be non-null and outlive the
// classroom.
KcScaleClassroom::KcScaleClassroom(const Account& account, const KcWebDataSettings& relaySettings,
                                   const QString& brokerHost, quint16 brokerPort, KcScaleTally* tally, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_brokerHost(brokerHost)
    , m_brokerPort(brokerPort)
    , m_relaySettings(relaySettings)
    , m_tally(tally)
{
}

KcScaleClassroom::~KcScaleClassroom() = default;

void KcScaleClassroom::start()
{
    m_im = std::make_unique<KcIM>();
    m_im->setBrokerHost(m_brokerHost);
    m_im->setBrokerPort(m_brokerPort);
    // Connected before login(), so that no answer can come ahead of its slot; the relay below
    // follows the same order with setRoomID() last.
    connect(m_im.get(), &KcIM::sigResult, this, &KcScaleClassroom::onResult);
    connect(m_im.get(), &KcIM::sigRecMsgFrom, this, &KcScaleClassroom::onEvent);
    m_im->login(AppId, m_account.uid, 0, m_account.sign);

    m_relay = std::make_unique<KcWebDataCommunite>(m_relaySettings);
    connect(m_relay.get(), &KcWebDataCommunite::sigRoomSubscribed, this, [this] {
        m_inRoom = true;
        checkReady();
    });
    connect(m_relay.get(), &KcWebDataCommunite::sigIndexUpdate, this, &KcScaleClassroom::onNotice);
    connect(m_relay.get(), &KcWebDataCommunite::sigNewDataReady, this, &KcScaleClassroom::onDataReady);
    connect(m_relay.get(), &KcWebDataCommunite::sigNewIndex, this, [this](qlonglong) {
        ++m_tally->batchesStored;
        // In a group of 5, one stored batch is due at the 4 other members.
        m_tally->batchesExpected += m_account.groupSize - 1;
    });
    m_relay->setRoomID(m_account.course);
}

void KcScaleClassroom::onResult(const QJsonObject& result)
{
    const QString type = result.value(QLatin1String(KcIMConstants::KeyRequestType)).toString();
    const int code = result.value(QLatin1String(KcIMConstants::KeyErrorCode)).toInt(-1);
    if (type == QLatin1String(KcIMConstants::RequestLogin)) {
        if (code != KcIMConstants::CodeOk)
            return fail(QStringLiteral("sign-in answered %1").arg(code));
        m_signedIn = true;
        requestGroup();
        return;
    }
    if (code == KcIMConstants::CodeOk) {
        m_inGroup = true;
        checkReady();
        return;
    }
    // The speaker's group may not exist yet, or the broker was too busy to answer in time.
    const bool retry = code == KcIMConstants::CodeGroupNotFound || code == KcIMConstants::CodeTimeout;
    // Only retryable answers use up an attempt; the one that brings the count to JoinAttempts
    // fails the classroom.
    if (!retry || ++m_joinAttempts >= JoinAttempts)
        return fail(QStringLiteral("group request answered %1").arg(code));
    QTimer::singleShot(JoinRetryMs, this, &KcScaleClassroom::requestGroup);
}

void KcScaleClassroom::requestGroup()
{
    if (m_account.speaker)
        m_im->createGroup(m_account.course);
    else
        m_im->joinGroup(m_account.course);
}

void KcScaleClassroom::checkReady()
{
    // Group and room may complete in either order, so both paths end here and the flag keeps
    // sigReady to one emission.
    if (isReady() && !m_readyAnnounced) {
        m_readyAnnounced = true;
        emit sigReady();
    }
}

void KcScaleClassroom::fail(const QString& why)
{
    if (m_failed)
        return;
    m_failed = true;
    emit sigFailed(QStringLiteral("%1: %2").arg(m_account.uid, why));
}

// The receiver subtracts this stamp from nowUs(), so now must be microseconds since the epoch.
void KcScaleClassroom::sendEvent(qint64 now)
{
    // The shape of a classroom event is the event layer's business; the load needs the sender's
    // serial and the time it left.
    const QString text = QStringLiteral("ev %1 %2").arg(++m_eventSerial).arg(now);
    m_im->sendCustomC2GMsg(m_account.course, text);
    ++m_tally->eventsSent;
    // Counted at sending, so an event that never arrives shows up as expected but not delivered.
    m_tally->eventsExpected += m_account.groupSize - 1;
}

void KcScaleClassroom::drawStroke(qint64 now)
{
    // One stroke message as the canvas program sends it while drawing, with the time it left.
    QJsonArray commands;
    for (int i = 0; i < 10; ++i)
        commands.append(QJsonObject{{"m_type", i == 0 ? "D" : "M"}, {"x", 100.5 + i}, {"y", 200.25 + i}});
    // The stamp travels as a string because onDataReady() reads it with toString(); a JSON number
    // would read as 0 and drop the batch from the count.
    const QJsonObject message{{"roomid", m_account.course},
                              {"senderUid", m_account.uid},
                              {"localNum", ++m_strokeSerial},
                              {"sentUs", QString::number(now)},
                              {"strokeData", QJsonObject{{"cmdarr", commands}}}};
    if (m_relay->mSendDataToServer(message))
        ++m_tally->strokesAccepted;
    else
        ++m_tally->strokesRefused;
}

int KcScaleClassroom::pendingStrokes() const
{
    return m_relay ? m_relay->pendingMessages() : 0;
}

void KcScaleClassroom::onEvent(const QString&, const QString& senderUid, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    bool ok = parts.size() == 3 && parts.at(0) == QLatin1String("ev");
    const qint64 sent = ok ? parts.at(2).toLongLong(&ok) : 0;
    if (!ok)
        return;
    // Serials are counted per sender, so serial 7 from two senders is two events and only the pair
    // identifies a duplicate.
    const QString key = senderUid + QLatin1Char(' ') + parts.at(1);
    if (m_eventsSeen.contains(key)) {
        ++m_tally->duplicates;
        return;
    }
    m_eventsSeen.insert(key);
    ++m_tally->eventsDelivered;
    m_tally->eventLatency.add(nowUs() - sent);
}

void KcScaleClassroom::onNotice(qlonglong seq)
{
    // As the receiving whiteboard does: fetch what was announced.
    m_relay->mUpdateData(seq, seq);
}

void KcScaleClassroom::onDataReady(bool ok)
{
    // A failed fetch is counted, but whatever the relay holds is still collected below.
    if (!ok)
        ++m_tally->batchesFailed;
    const QMap<qint64, QString> batches = m_relay->mReceiveData();
    const qint64 now = nowUs();
    for (auto it = batches.cbegin(); it != batches.cend(); ++it) {
        if (m_batchesSeen.contains(it.key())) {
            ++m_tally->duplicates;
            continue;
        }
        m_batchesSeen.insert(it.key());
        // The batch's latency runs from its first stroke's departure.
        qint64 first = std::numeric_limits<qint64>::max();
        for (const QJsonValue& value : QJsonDocument::fromJson(it.value().toUtf8()).array())
            first = qMin(first, value.toObject().value(QStringLiteral("sentUs")).toString().toLongLong());
        // An empty batch leaves the maximum and an unreadable stamp gives 0; neither has a usable
        // latency, so the batch is not counted as delivered.
        if (first == std::numeric_limits<qint64>::max() || first <= 0)
            continue;
        ++m_tally->batchesDelivered;
        // Strokes stamped 1000000 and 1040000 and collected at 1060000 give 60 ms, the wait of the
        // oldest stroke.
        m_tally->batchLatency.add(now - first);
    }
}
