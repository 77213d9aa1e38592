#pragma once

#include "ikcbatchclock.h"
#include "ikceventcenter.h"
#include "kcfacet_global.h"
#include "kcstrokebatchpacer.h"

#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// The whiteboard modules' event centre: local stroke commands are queued from any thread and
// handed to the real event centre as {"cmdarr": [...]} by a thread of its own, one batch per
// pacing cycle. The other operations go straight to the real event centre.
class KCFACET_EXPORT KcEventCenterWrapper : public IKcEventCenter, public QThread
{
public:
    // clock paces the batches; null uses the monotonic clock.
    explicit KcEventCenterWrapper(std::unique_ptr<IKcBatchClock> clock = nullptr);
    ~KcEventCenterWrapper() override;

    QObject* getObject() override;
    void postStrokeCommand(const QJsonObject& command) override;
    void setWebDataCommunite(IKcWebDataCommunite* service) override;
    void setNetStrokeController(IKcNetStrokeController* controller) override;
    void requestHistoryData() override;
    void requestWholeHistory() override;
    void enterCourseRoom() override;
    void exitCourseRoom() override;
    IKcNetStrokeController* getNetStrokeController() override;
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* monitor) override;
    void setNetCanvasOpen(bool open) override;

    void setTarget(IKcEventCenter* target);
    // Ends the thread: 0 when it was running, 1 when it was not. Queued commands stay queued.
    int stop();

protected:
    void run() override;
    // Passes one batch on; runs on the batching thread with the queue locked.
    virtual void handOverBatch(const QJsonObject& batch);

private:
    std::atomic<IKcEventCenter*> m_target{nullptr};
    std::unique_ptr<IKcBatchClock> m_clock;
    KcStrokeBatchPacer m_pacer;
    QVector<QJsonObject> m_queue;
    QMutex m_mutex;
    QWaitCondition m_posted;
    // Serialises starting and stopping, so a post during a stop restarts the thread after it.
    QMutex m_runMutex;
    std::atomic<bool> m_stopRequested{false};
};
