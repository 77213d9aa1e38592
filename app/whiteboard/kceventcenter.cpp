#include "kceventcenter.h"

#include "ikcnetworkmanager.h"
#include "ikcwebdatacommunite.h"
#include "kccanvasipcmessage.h"
#include "kccanvasipctexts.h"
#include "kceventcenterconstants.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcpaths.h"
#include "kcreceivemanager.h"
#include "kcsendmanager.h"
#include "kcwhiteboardlog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace KcEventCenterConstants;

namespace {

// One relay for every centre of the process.
IKcWebDataCommunite* s_webData = nullptr;

QString courseId()
{
    return QCoreApplication::instance() ? QCoreApplication::instance()->property(PropertyCourseId).toString()
                                        : QString();
}

// Fetched strokes are scaled to the local canvas: nothing is fetched before its size is known.
bool canvasSized()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->property(PropertyCanvasWidth).toDouble() > 0 && app->property(PropertyCanvasHeight).toDouble() > 0;
}

bool isStrokeEvent(const QString& id)
{
    return id == QLatin1String(KcCanvasIpc::StrokeBatch) || id == QLatin1String(KcCanvasIpc::ClearAllClicked)
           || id == QLatin1String(KcCanvasIpc::ClearOwnClicked) || id == QLatin1String(KcCanvasIpc::ClearOtherClicked);
}

} // namespace

KcEventCenter::KcEventCenter(QObject* parent)
    : QObject(parent)
    , m_ipc(std::make_unique<KcIPC>(KcIpcChannels::Canvas, false))
    , m_segment(KcPaths::runtimeDir())
{
    connect(m_ipc.get(), &KcIPC::sigRecvInfo, this, &KcEventCenter::sltRecvMsg, Qt::QueuedConnection);

    if (!m_segment.open())
        qCWarning(lcWhiteboard) << "the stroke segment is not available; remote strokes will not reach the canvas program";

    m_sendManager = new KcSendManager(this);
    m_receiveManager = new KcReceiveManager(this);
    connect(m_receiveManager, &KcReceiveManager::signalRequestData, this, &KcEventCenter::slotRequestData);
    connect(m_receiveManager, &KcReceiveManager::signalRecvData, this, &KcEventCenter::slotRecvManagerWidget);

    connect(&m_pollTimer, &QTimer::timeout, this, &KcEventCenter::slotReceiveTimerOut);
    m_pollTimer.start(PollIntervalMs);
}

KcEventCenter::~KcEventCenter()
{
    // Before the children go: the worker must not post to a half-destroyed centre.
    m_receiveManager->stopWorker();
    m_receiveManager->wait();
}

IKcWebDataCommunite* KcEventCenter::webDataCommunite()
{
    return s_webData;
}

void KcEventCenter::postStrokeCommand(const QJsonObject& command)
{
    Q_UNUSED(command)
}

void KcEventCenter::setNetStrokeController(IKcNetStrokeController* controller)
{
    Q_UNUSED(controller)
}

void KcEventCenter::setWebDataCommunite(IKcWebDataCommunite* service)
{
    if (m_webDataObject)
        disconnect(m_webDataObject, nullptr, this, nullptr);
    s_webData = service;
    m_webDataObject = service ? service->getObject() : nullptr;
    if (!m_webDataObject)
        return;
    connect(m_webDataObject, SIGNAL(sigNewDataReady(bool)), this, SLOT(slotWebDataReady(bool)));
    connect(m_webDataObject, SIGNAL(sigIndexUpdate(qlonglong)), this, SLOT(slotReceiveUpdateCommand(qlonglong)));
    // A relay without subscription reports gets no catch-up fetches.
    if (m_webDataObject->metaObject()->indexOfSignal("sigRoomSubscribed(QString)") >= 0)
        connect(m_webDataObject, SIGNAL(sigRoomSubscribed(QString)), this, SLOT(slotRoomSubscribed()));
}

void KcEventCenter::setNetWorkStateMonitor(IKcNetWorkStateMonitor* monitor)
{
    if (m_monitorObject)
        disconnect(m_monitorObject, nullptr, this, nullptr);
    m_monitor = monitor;
    m_monitorObject = monitor ? monitor->getObject() : nullptr;
    if (m_monitorObject)
        connect(m_monitorObject, SIGNAL(sglNetWorkState(bool)), this, SLOT(slotInternetStatusChanged(bool)));
}

void KcEventCenter::fetchHistory(bool whole)
{
    if (!s_webData)
        return;
    // One fetch at a time: the reply of a fetch in flight would take the history flag, and the
    // history's own reply would come without it. The history follows that reply instead. Nor
    // before the canvas told its size: it follows then.
    if (!m_requestAllowed || !canvasSized()) {
        if (!m_historyPending || whole)
            m_historyStart = whole ? 0 : m_currentSeq;
        m_historyWhole = m_historyWhole || whole;
        m_historyPending = true;
        return;
    }
    // A deferred history still starts where it was asked for.
    whole = whole || (m_historyPending && m_historyWhole);
    const qint64 start = whole ? 0 : m_historyPending ? m_historyStart : m_currentSeq;
    m_historyPending = false;
    m_historyWhole = false;
    m_wholeInFlight = whole;
    m_receiveManager->setHistory(true);
    m_receiveManager->setReplayHandled(whole);
    fetch(start, -1);
}

void KcEventCenter::fetchCatchUp()
{
    qCInfo(lcWhiteboard) << "fetching the whiteboard after number" << m_currentSeq;
    m_catchUpPending = false;
    m_catchUpInFlight = true;
    fetch(m_currentSeq + 1, -1);
}

void KcEventCenter::fetch(qint64 start, qint64 end)
{
    m_fetchNumbering = m_numbering;
    s_webData->mUpdateData(start, end);
    m_requestAllowed = false;
}

void KcEventCenter::slotNumbersWentBack(qlonglong seq)
{
    qCWarning(lcWhiteboard) << "number" << seq
                            << "of the whiteboard service holds a batch it did not hold before: the service numbers"
                               " anew (restarted from an older store); the whole room is fetched again";
    ++m_numbering;
    m_currentSeq = 0;
    m_newestSeq = 0;
    m_requestedEnd = 0;
    m_checkFrom = 0;
    m_checkTo = 0;
    m_catchUpPending = false;
    slotMissingNumbers(0, 0);
    m_historyPending = true;
    m_historyWhole = true;
    m_historyStart = 0;
    if (m_requestAllowed)
        updateData();
}

void KcEventCenter::slotRoomSubscribed()
{
    m_catchUpPending = true;
    if (m_requestAllowed)
        updateData();
}

void KcEventCenter::requestHistoryData()
{
    if (m_netCanvasOpen)
        fetchHistory();
}

void KcEventCenter::requestWholeHistory()
{
    // A canvas program started anew: this classroom's strokes drawn on the one before show on its
    // page only through the room, also those whose batches are stored after this history.
    m_receiveManager->setOwnReplayUpTo(m_sendManager->counter());
    if (m_netCanvasOpen)
        fetchHistory(true);
}

void KcEventCenter::enterCourseRoom()
{
    const QString room = courseId();
    qCInfo(lcWhiteboard) << "entering whiteboard room" << room;
    if (s_webData)
        s_webData->setRoomID(room);
    // A fetch asked for while in no room is ignored by the relay and never reports back.
    m_requestAllowed = true;
    m_receiveManager->startWorker();
}

void KcEventCenter::exitCourseRoom()
{
    const QString room = courseId();
    qCInfo(lcWhiteboard) << "leaving whiteboard room" << room;
    if (s_webData)
        s_webData->exitRoom(room);
    m_sendManager->resetCounter();
    m_receiveManager->stopWorker();
    // Output the worker posted before the stop lands now, so that it cannot raise the sequences
    // after they were reset.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_currentSeq = 0;
    m_newestSeq = 0;
    m_requestedEnd = 0;
    m_catchUpPending = false;
    m_catchUpInFlight = false;
    m_historyPending = false;
    m_historyWhole = false;
    m_wholeInFlight = false;
    m_receiveManager->setReplayHandled(false);
    m_receiveManager->setCheck(false);
    m_receiveManager->setOwnReplayUpTo(0);
    m_checkFrom = 0;
    m_checkTo = 0;
    m_checkInFlight = false;
    slotMissingNumbers(0, 0);
}

void KcEventCenter::slotUpdateCurSequence(qlonglong seq)
{
    if (seq > m_currentSeq)
        m_currentSeq = seq;
}

void KcEventCenter::slotMissingNumbers(qlonglong from, qlonglong to)
{
    if (from <= 0) {
        m_missingFrom = 0;
        m_missingTo = 0;
        m_missingClock.invalidate();
        return;
    }
    // A new gap starts the waits afresh; one still open keeps its growing wait.
    if (from != m_missingFrom || !m_missingClock.isValid()) {
        m_missingWaitMs = m_missingFirstWaitMs;
        m_missingClock.start();
    }
    m_missingFrom = from;
    m_missingTo = to;
}

bool KcEventCenter::fetchMissing()
{
    if (m_missingFrom <= 0 || !m_missingClock.isValid() || m_missingClock.elapsed() < m_missingWaitMs)
        return false;
    qCInfo(lcWhiteboard) << "asking again for numbers" << m_missingFrom << "to" << m_missingTo
                         << "that were not stored when higher ones were fetched";
    m_missingClock.start();
    m_missingWaitMs = qMin(m_missingWaitMs * 2, KcEventCenterConstants::MissingMaxWaitMs);
    // Below the current number: it stays where it is.
    m_requestedEnd = 0;
    fetch(m_missingFrom, m_missingTo);
    return true;
}

bool KcEventCenter::fetchCheck()
{
    if (m_checkFrom <= 0)
        return false;
    qCInfo(lcWhiteboard) << "numbers" << m_checkFrom << "to" << m_checkTo
                         << "were announced again; asking for them to see whether they hold what was fetched";
    m_requestedEnd = 0;
    m_checkInFlight = true;
    m_receiveManager->setCheck(true);
    fetch(m_checkFrom, m_checkTo);
    m_checkedFrom = m_checkFrom;
    m_checkedTo = m_checkTo;
    m_checkFrom = 0;
    m_checkTo = 0;
    return true;
}

void KcEventCenter::slotReceiveUpdateCommand(qlonglong newSeq)
{
    if (newSeq <= 0) {
        qCWarning(lcWhiteboard) << "ignored the announcement of number" << newSeq << ": numbers start at 1";
        return;
    }
    if (newSeq >= m_newestSeq)
        m_newestSeq = newSeq;
    // Announced again (a repeat after an outage), or handed out again by a service that numbers
    // anew: its batch tells which. A missing number stored late is asked for as missing.
    const bool missing = m_missingFrom > 0 && newSeq >= m_missingFrom && newSeq <= m_missingTo;
    if (newSeq <= m_currentSeq && !missing) {
        m_checkFrom = m_checkFrom > 0 ? qMin(m_checkFrom, newSeq) : newSeq;
        m_checkTo = qMax(m_checkTo, newSeq);
    }
}

void KcEventCenter::slotWebDataReady(bool isRetSuccess)
{
    if (!s_webData)
        return;
    if (m_fetchNumbering != m_numbering) {
        // Asked for before the service was found numbering anew: the whole room is asked for.
        if (isRetSuccess)
            qCInfo(lcWhiteboard) << "dropped" << s_webData->mReceiveData().size()
                                 << "fetched message(s) of the service's old numbers";
        m_receiveManager->setHistory(false);
        m_receiveManager->setReplayHandled(false);
        m_receiveManager->setCheck(false);
        m_checkInFlight = false;
        m_catchUpInFlight = false;
        m_wholeInFlight = false;
        m_requestedEnd = 0;
        m_requestAllowed = true;
        return;
    }
    if (isRetSuccess) {
        const QMap<qint64, QString> fetched = s_webData->mReceiveData();
        const qint64 fetchedTop = fetched.isEmpty() ? 0 : fetched.lastKey();
        m_receiveManager->queueBatch(fetched);
        m_receiveManager->setHistory(false);
        m_receiveManager->setReplayHandled(false);
        // The current number follows what the service gave, never what was announced: an
        // announced number the room does not hold (a bogus one, or one the service lost) would
        // otherwise hide every real number below it.
        if (fetchedTop > m_currentSeq)
            m_currentSeq = fetchedTop;
        if (m_requestedEnd > 0 && fetchedTop < m_requestedEnd && m_newestSeq <= m_requestedEnd) {
            qCWarning(lcWhiteboard) << "number" << m_requestedEnd
                                    << "was announced, but the room holds numbers only up to" << m_currentSeq
                                    << ": the announcement is not followed";
            m_newestSeq = m_currentSeq;
        }
        m_failedFetchWaitMs = 0;
    } else {
        // Not at the next poll: a service that is down would be asked twenty times a second.
        m_failedFetchWaitMs = m_failedFetchWaitMs == 0 ? FailedFetchFirstWaitMs
                                                       : qMin(2 * m_failedFetchWaitMs, FailedFetchMaxWaitMs);
        m_failedFetchClock.start();
        qCInfo(lcWhiteboard) << "a whiteboard fetch failed; the range is asked for again in" << m_failedFetchWaitMs << "ms";
        // A failed catch-up is still owed.
        m_catchUpPending = m_catchUpPending || m_catchUpInFlight;
        // A later poll would start at the current number: the whole room is asked for again.
        if (m_wholeInFlight) {
            m_historyPending = true;
            m_historyWhole = true;
            m_historyStart = 0;
        }
        // So are the numbers that were being checked.
        if (m_checkInFlight) {
            m_checkFrom = m_checkFrom > 0 ? qMin(m_checkFrom, m_checkedFrom) : m_checkedFrom;
            m_checkTo = qMax(m_checkTo, m_checkedTo);
        }
    }
    m_receiveManager->setCheck(false);
    m_checkInFlight = false;
    m_requestedEnd = 0;
    m_catchUpInFlight = false;
    m_wholeInFlight = false;
    m_requestAllowed = true;
}

void KcEventCenter::slotRequestData(qlonglong startSeq, qlonglong endSeq)
{
    if (s_webData)
        s_webData->mUpdateData(startSeq, endSeq);
}

void KcEventCenter::slotReceiveTimerOut()
{
    if (m_requestAllowed)
        updateData();
}

void KcEventCenter::updateData(bool isUpdate)
{
    if (isUpdate) {
        requestHistoryData();
        return;
    }
    if (!s_webData || !m_netCanvasOpen)
        return;
    if (m_failedFetchWaitMs > 0 && m_failedFetchClock.elapsed() < m_failedFetchWaitMs)
        return;
    if (!canvasSized()) {
        if (!m_waitingForCanvasSize)
            qCInfo(lcWhiteboard) << "the canvas has not told its size yet: the whiteboard is fetched once it has";
        m_waitingForCanvasSize = true;
        return;
    }
    m_waitingForCanvasSize = false;
    if (m_historyPending) {
        fetchHistory();
        return;
    }
    if (m_catchUpPending) {
        fetchCatchUp();
        return;
    }
    if (m_newestSeq <= m_currentSeq) {
        if (!fetchCheck())
            fetchMissing();
        return;
    }
    m_requestedEnd = m_newestSeq;
    fetch(m_currentSeq, m_newestSeq);
}

void KcEventCenter::updateData()
{
    updateData(false);
}

void KcEventCenter::slotInternetStatusChanged(bool isNormal)
{
    if (isNormal == m_online)
        return;
    if (isNormal && m_netCanvasOpen) {
        qCInfo(lcWhiteboard) << "back online: fetching the whiteboard from" << m_currentSeq << "on";
        fetchHistory();
    }
    m_online = isNormal;
}

void KcEventCenter::sltRecvMsg(QString str)
{
    const KcCanvasIpcMessage message(str);
    const QString& id = message.id();
    if (!isStrokeEvent(id)) {
        // The channel also carries texts meant for other receivers.
        qCDebug(lcWhiteboard) << "ignored canvas text" << str.left(60);
        return;
    }
    const QJsonValue commands = message.object().value(QLatin1String(KcCanvasIpc::CmdArrKey));
    if (!commands.isArray()) {
        qCWarning(lcWhiteboard) << "dropped canvas event" << id << "without a command array";
        return;
    }
    m_sendManager->sendStrokeData(QJsonObject{{QLatin1String(KeyCmdArr), commands}}, s_webData);
}

void KcEventCenter::slotRecvManagerWidget(QString sData)
{
    if (m_segment.append(sData.toUtf8()) != KcStrokeSegment::AppendResult::Appended)
        return;
    m_ipc->sentInfo(QLatin1String(KcCanvasIpc::StrokeDataNotice));
}
