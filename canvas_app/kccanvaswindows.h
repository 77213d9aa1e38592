#pragma once

#include "ikccanvaswindowhost.h"

class IKcActionManager;
class KcIPC;
class KcVisualizerCanvasWidget;
class QWidget;

namespace CanvasProgram {
class KcNetCanvasWidget;
}

// The program's two canvas windows: the net canvas as a window of its own, sized to the primary
// screen's available area, and the booth canvas as a child of the request object, one pixel per
// scale step smaller than the screen. Both hidden until an open message.
class KcCanvasWindows : public IKcCanvasWindowHost
{
public:
    // manager and ipc: the request object's, not owned.
    KcCanvasWindows(double scale, IKcActionManager* manager, KcIPC* ipc, QWidget* boothParent);
    ~KcCanvasWindows() override;

    KcCanvasWindows(const KcCanvasWindows&) = delete;
    KcCanvasWindows& operator=(const KcCanvasWindows&) = delete;

    QObject* netCanvasObject() override;
    QObject* boothCanvasObject() override;
    int initStrokeController(int uid) override;
    IKcNetStrokeController* strokeController() override;
    void showNetCanvas(bool isTeacher, const QString& ratio) override;
    void hideNetCanvas() override;
    void sendNetCommandMsg(NetCommand command, bool initOpen) override;
    void setListenerSlideID(const QJsonObject& openEvent) override;
    void renewToolBarStatus(bool showExitButton) override;
    void showBoothCanvas() override;
    void hideBoothCanvas() override;

private:
    CanvasProgram::KcNetCanvasWidget* m_net = nullptr;
    KcVisualizerCanvasWidget* m_booth = nullptr;
};
