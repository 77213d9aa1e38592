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
    // history's own reply would come without it. The history follows that reply instead.
    if (!m_requestAllowed) {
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
    s_webData->mUpdateData(start, -1);
    m_requestAllowed = false;
}

void KcEventCenter::fetchCatchUp()
{
    qCInfo(lcWhiteboard) << "fetching the whiteboard after number" << m_currentSeq;
    m_catchUpPending = false;
    m_catchUpInFlight = true;
    s_webData->mUpdateData(m_currentSeq + 1, -1);
    m_requestAllowed = false;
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
    s_webData->mUpdateData(m_missingFrom, m_missingTo);
    m_requestAllowed = false;
    return true;
}

void KcEventCenter::slotReceiveUpdateCommand(qlonglong newSeq)
{
    if (newSeq >= m_newestSeq)
        m_newestSeq = newSeq;
}

void KcEventCenter::slotWebDataReady(bool isRetSuccess)
{
    if (!s_webData)
        return;
    if (isRetSuccess) {
        m_receiveManager->queueBatch(s_webData->mReceiveData());
        m_receiveManager->setHistory(false);
        m_receiveManager->setReplayHandled(false);
        if (m_requestedEnd > m_currentSeq)
            m_currentSeq = m_requestedEnd;
    } else {
        qCInfo(lcWhiteboard) << "a whiteboard fetch failed; the range is asked for again";
        // A failed catch-up is still owed.
        m_catchUpPending = m_catchUpPending || m_catchUpInFlight;
        // A later poll would start at the current number: the whole room is asked for again.
        if (m_wholeInFlight) {
            m_historyPending = true;
            m_historyWhole = true;
            m_historyStart = 0;
        }
    }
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
    if (m_historyPending) {
        fetchHistory();
        return;
    }
    if (m_catchUpPending) {
        fetchCatchUp();
        return;
    }
    if (m_newestSeq <= m_currentSeq) {
        fetchMissing();
        return;
    }
    m_requestedEnd = m_newestSeq;
    s_webData->mUpdateData(m_currentSeq, m_newestSeq);
    m_requestAllowed = false;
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
