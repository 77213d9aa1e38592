#pragma once

#include "kcfaultplan.h"
#include "kcsoakoptions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class KcEventDriver;
class KcImObserver;
class KcLessonFaults;
class KcLessonRig;
class KcMemorySampler;
class KcSoakReport;
class KcStrokeDriver;

// One soak run: the lesson set up (both classrooms in the course, the whiteboard open on both),
// then loaded for the asked minutes with strokes on both canvases and the classroom events while
// the faults come as planned, then drained and checked. run() gives the process's exit code.
class KcSoakRun : public QObject
{
    Q_OBJECT
public:
    explicit KcSoakRun(const KcSoakOptions& options, QObject* parent = nullptr);
    ~KcSoakRun() override;

    int run();
    // Ends the run at its next wait: the lesson is then checked as far as it went and stopped.
    // Safe to call from a signal handler.
    static void askToStop();

private:
    bool setUp();
    bool openWhiteboard();
    bool canvasReady(bool speaker) const;
    void load();
    void drawStrokes();
    void stepEvents();
    void restartBroker(int index);
    void refuseService();
    void killCanvas();
    void reopenCanvas();
    void drain();
    void check();
    // Waits on the event loop until done() or timeoutMs passed.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs, int pollMs = 500);
    bool bothConnectedAround(qint64 atMs) const;
    void progress(const QString& line) const;

    KcSoakOptions m_options;
    KcFaultPlan m_plan;
    std::unique_ptr<KcLessonRig> m_rig;
    std::unique_ptr<KcLessonFaults> m_faults;
    std::unique_ptr<KcImObserver> m_observer;
    std::unique_ptr<KcStrokeDriver> m_speakerStrokes;
    std::unique_ptr<KcStrokeDriver> m_listenerStrokes;
    std::unique_ptr<KcEventDriver> m_events;
    std::unique_ptr<KcMemorySampler> m_memory;
    std::unique_ptr<KcSoakReport> m_report;
    QString m_room;
    QTimer m_strokeTimer;
    QTimer m_eventTimer;
    QTimer m_memoryTimer;
    qint64 m_startedAtMs = 0;
    // The canvases taking strokes; off while a canvas program is killed and reopened.
    bool m_speakerCanvasUp = true;
    bool m_listenerCanvasUp = true;
    bool m_busy = false;
    bool m_reopening = false;
    static std::atomic<bool> s_stopAsked;
    QStringList m_faultErrors;
};
