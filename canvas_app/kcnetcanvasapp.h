#pragma once

#include "ikccanvaswindowhost.h"

#include <QString>
#include <QWidget>

class IKcActionManager;
class IKcFrameUserActionsController;
class KcIPC;
class KcTimerThread;

// The canvas program's request object: answers the start request, carries out the classroom
// program's open and close messages on the canvas windows, sends the windows' button texts, and
// ends the program when a close asks for it or the watchdog finds the classroom program gone.
// A tool window that is never shown.
class KcNetCanvasApp : public QWidget
{
    Q_OBJECT
public:
    KcNetCanvasApp(const QString& watchedProgram, int watchIntervalMs, QWidget* parent = nullptr);
    ~KcNetCanvasApp() override;

    // Where the canvas windows plug in; not owned. Connects their signals.
    void setWindowHost(IKcCanvasWindowHost* host);

    void startWith(const QString& requestId, const QString& uidText);

    // What the canvas windows are given: the frame's action manager and the channel's IPC object.
    IKcActionManager* actionManager() const { return m_actionManager; }
    KcIPC* ipc() const { return m_ipc; }
    double scaleFactor() const { return m_scaleFactor; }

signals:
    void signalAppExit();

private slots:
    void slotCloseNetCanvas();
    void slotKillNetCanvas();
    void slotCLoseVisualizerCanvas();
    void slotRoateBtnClicked();
    void slotClearAll();
    void slotClearOwn();
    void slotClearOther();
    void slotMousePressCanvas();
    void slotAppExit();
    void sltRecvMsg(QString str);

private:
    enum OpenKind { NetCanvas = 0, BoothCanvas = 1 };

    void send(const char* text);
    // Joins the watchdog and the batching thread and leaves the event loop with 0.
    void endProgram(const char* reason);
    // The host, or null with a log line naming the window operation left out.
    IKcCanvasWindowHost* hostFor(const char* operation) const;
    IKcNetStrokeController* clearController() const;

    double m_scaleFactor = 1.0;
    IKcCanvasWindowHost* m_host = nullptr;
    IKcFrameUserActionsController* m_userActions = nullptr;
    IKcActionManager* m_actionManager = nullptr;
    KcIPC* m_ipc = nullptr;
    bool m_endAfterClose = false;
    bool m_isListener = false;
    int m_openKind = NetCanvas;
    KcTimerThread* m_watchdog = nullptr;
    bool m_ending = false;
};
