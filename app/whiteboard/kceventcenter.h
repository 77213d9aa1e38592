#pragma once

#include "ikceventcenter.h"
#include "kcstrokesegment.h"
#include "kceventcenterconstants.h"

#include <QJsonObject>
#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <memory>

class KcIPC;
class KcReceiveManager;
class KcSendManager;

// The main program's end of the shared whiteboard. Local stroke batches arrive from the canvas
// program on the IPC channel and leave through the web message relay; the relay's announced
// numbers are fetched every 50 ms while the shared whiteboard is open, scaled on the receive
// worker and appended to the stroke segment, after which the canvas program is told to read it.
// Each time the relay (re)subscribes the room, everything after the current sequence is fetched
// once, so that numbers announced while it was away from the broker are not waited for in vain.
// One fetch is in flight at a time, as each answer is taken for the fetch last asked for.
class KcEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT
public:
    explicit KcEventCenter(QObject* parent = nullptr);
    ~KcEventCenter() override;

    QObject* getObject() override { return this; }
    // Local strokes come over IPC instead; a command handed in here is dropped.
    void postStrokeCommand(const QJsonObject& command) override;
    // The relay is kept process-wide, one for every centre; it is not owned.
    void setWebDataCommunite(IKcWebDataCommunite* service) override;
    void setNetStrokeController(IKcNetStrokeController* controller) override;
    void requestHistoryData() override;
    void requestWholeHistory() override;
    void enterCourseRoom() override;
    void exitCourseRoom() override;
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* monitor) override;
    void setNetCanvasOpen(bool open) override { m_netCanvasOpen = open; }

    static IKcWebDataCommunite* webDataCommunite();

    qint64 currentSequence() const { return m_currentSeq; }
    qint64 newestSequence() const { return m_newestSeq; }
    qint64 requestedEnd() const { return m_requestedEnd; }
    bool isRequestAllowed() const { return m_requestAllowed; }
    bool isOnline() const { return m_online; }
    bool isNetCanvasOpen() const { return m_netCanvasOpen; }
    KcSendManager* sendManager() const { return m_sendManager; }
    KcReceiveManager* receiveManager() const { return m_receiveManager; }
    const KcStrokeSegment& strokeSegment() const { return m_segment; }
    void setPollInterval(int ms) { m_pollTimer.setInterval(ms); }
    // The first wait before missing numbers are asked for again; it doubles up to a limit.
    void setMissingRetryWait(int ms) { m_missingFirstWaitMs = ms; }
    QPair<qint64, qint64> missingNumbers() const { return {m_missingFrom, m_missingTo}; }
    QPair<qint64, qint64> numbersToCheck() const { return {m_checkFrom, m_checkTo}; }

signals:
    // Declared for the screens' wiring; not emitted.
    void receiveStrokeMsg(QJsonObject strokeInfo);

public slots:
    void slotUpdateCurSequence(qlonglong seq);
    // From the receive worker: the numbers below the highest fetched that the service has not
    // given yet (0, 0: none). Their announcements are older than the newest: they are asked for
    // again now and then until they come or the worker gives them up.
    void slotMissingNumbers(qlonglong from, qlonglong to);
    void slotReceiveUpdateCommand(qlonglong newSeq);
    void slotWebDataReady(bool isRetSuccess);
    void slotRequestData(qlonglong startSeq, qlonglong endSeq);
    void slotReceiveTimerOut();
    void updateData(bool isUpdate);
    void updateData();
    void slotInternetStatusChanged(bool isNormal);
    void sltRecvMsg(QString str);
    void slotRecvManagerWidget(QString sData);
    // The relay (re)subscribed the room: announcements may have been lost meanwhile, so the next
    // fetch asks for everything after the current sequence.
    void slotRoomSubscribed();
    // From the receive worker: number seq holds a batch it did not hold before, so the service
    // hands out numbers again (restarted from an older store). Everything known of its numbers is
    // dropped and the whole room fetched as history, which draws nothing twice.
    void slotNumbersWentBack(qlonglong seq);

private:
    // The history steps: the next batch includes own messages; fetch from the kept sequence on.
    // Deferred while another fetch is in flight. whole: from the room's beginning, everything
    // handed on before included.
    void fetchHistory(bool whole = false);
    // The catch-up after a subscription: from the number after the current sequence to the newest.
    void fetchCatchUp();
    // Asks for the missing numbers again when their wait is over; true when a fetch was sent.
    bool fetchMissing();
    // Asks for numbers announced again at or below the current one, whose batches tell whether
    // the service numbers anew; true when a fetch was sent.
    bool fetchCheck();
    // Every fetch goes through here, so that its answer can be told from one of older numbers.
    void fetch(qint64 start, qint64 end);

    qint64 m_currentSeq = 0;
    qint64 m_newestSeq = 0;
    qint64 m_requestedEnd = 0;
    // Numbers announced at or below the current one, to be checked (0: none).
    qint64 m_checkFrom = 0;
    qint64 m_checkTo = 0;
    bool m_checkInFlight = false;
    qint64 m_checkedFrom = 0;
    qint64 m_checkedTo = 0;
    // Raised when the service numbers anew: the answer to a fetch sent before is dropped.
    quint64 m_numbering = 0;
    quint64 m_fetchNumbering = 0;
    bool m_requestAllowed = true;
    bool m_waitingForCanvasSize = false;
    bool m_online = true;
    bool m_netCanvasOpen = false;
    // A catch-up is owed (a subscription came), or is the fetch in flight.
    bool m_catchUpPending = false;
    bool m_catchUpInFlight = false;
    // A history was asked for while a fetch was in flight; it follows that fetch's reply, from
    // the sequence that was current when it was asked for.
    bool m_historyPending = false;
    qint64 m_historyStart = 0;
    // The pending history, or the one in flight, is the whole room; a failed one is owed again.
    bool m_historyWhole = false;
    bool m_wholeInFlight = false;
    // Numbers stored late (or never): asked for again after a wait that grows.
    qint64 m_missingFrom = 0;
    qint64 m_missingTo = 0;
    int m_missingFirstWaitMs = KcEventCenterConstants::MissingFirstWaitMs;
    int m_missingWaitMs = KcEventCenterConstants::MissingFirstWaitMs;
    QElapsedTimer m_missingClock;
    // After failed fetches: how long the next one waits (0: no failure since the last success).
    int m_failedFetchWaitMs = 0;
    QElapsedTimer m_failedFetchClock;
    QTimer m_pollTimer;
    KcSendManager* m_sendManager = nullptr;
    KcReceiveManager* m_receiveManager = nullptr;
    std::unique_ptr<KcIPC> m_ipc;
    KcStrokeSegment m_segment;
    IKcNetWorkStateMonitor* m_monitor = nullptr;
    QPointer<QObject> m_monitorObject;
    QPointer<QObject> m_webDataObject;
};
