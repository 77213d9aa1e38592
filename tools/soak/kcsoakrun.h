#pragma once

#include "kcfaultplan.h"
#include "kcsoakoptions.h"

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class KcClassroomProcess;
class KcEventDriver;
class KcImObserver;
class KcLessonFaults;
class KcLessonRig;
class KcResourceSampler;
class KcSoakReport;
class KcStrokeDriver;

// One soak run: the lesson set up (the speaker and two listener classrooms in the course, the
// second listener on a screen of another size, the whiteboard open on every canvas), then loaded
// for the asked minutes with strokes on the speaker's and the first listener's canvases and the
// classroom events while the faults come as planned, then drained, checked, and the class ended.
// run() gives the process's exit code.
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
    bool canvasReady(const KcClassroomProcess& classroom) const;
    bool everyCanvasReady() const;
    void load();
    void drawStrokes();
    void stepEvents();
    void restartBroker(int index);
    void refuseService();
    void restartBackEnd();
    void killCanvas();
    void reopenCanvas();
    void restartSpeaker();
    // The named processes, started again by a fault, are back in the lesson: their resources are
    // judged from here on.
    void settled(const QStringList& names);
    void drain();
    void check();
    void endClass();
    // Waits on the event loop until done() or timeoutMs passed.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs, int pollMs = 500);
    bool allConnectedAround(qint64 atMs) const;
    QList<KcClassroomProcess*> classrooms() const;
    QList<KcClassroomProcess*> listeners() const;
    void progress(const QString& line) const;

    KcSoakOptions m_options;
    KcFaultPlan m_plan;
    std::unique_ptr<KcLessonRig> m_rig;
    std::unique_ptr<KcClassroomProcess> m_secondListener;
    std::unique_ptr<KcLessonFaults> m_faults;
    std::unique_ptr<KcImObserver> m_observer;
    std::unique_ptr<KcStrokeDriver> m_speakerStrokes;
    std::unique_ptr<KcStrokeDriver> m_listenerStrokes;
    std::unique_ptr<KcEventDriver> m_events;
    std::unique_ptr<KcResourceSampler> m_resources;
    std::unique_ptr<KcSoakReport> m_report;
    QJsonObject m_course;
    QString m_room;
    QTimer m_strokeTimer;
    QTimer m_eventTimer;
    QTimer m_sampleTimer;
    qint64 m_startedAtMs = 0;
    // The canvases taking strokes; off while a canvas program is killed and reopened or the
    // speaker's program starts again.
    bool m_speakerCanvasUp = true;
    bool m_listenerCanvasUp = true;
    bool m_busy = false;
    bool m_reopening = false;
    // The speaker's restart is due at the next round of events; then under way.
    bool m_speakerRestartDue = false;
    bool m_speakerRestarting = false;
    int m_speakerHomes = 1;
    int m_notReadySteps = 0;
    QList<QPair<qint64, qint64>> m_speakerAway;
    static std::atomic<bool> s_stopAsked;
    QStringList m_faultErrors;
};
