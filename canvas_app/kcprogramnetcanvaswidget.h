#pragma once

#include "kcnetcanvaswidget.h"

class KcIPC;
class KcIpcStrokeSender;
class KcStrokeNoticeReceiver;

namespace CanvasProgram {

// The shared whiteboard as this program shows it: its net commands, its size and the clear
// choices leave over the IPC object handed in (nothing is sent before one is), the local strokes
// leave through the batching sender's own IPC object and the classroom program's strokes arrive
// through the stroke segment.
class KcNetCanvasWidget : public ::KcNetCanvasWidget
{
    Q_OBJECT

public:
    using ::KcNetCanvasWidget::KcNetCanvasWidget;

    // Not owned.
    void setIPCObject(KcIPC* ipc) { m_ipc = ipc; }
    // Binds the process's stroke controller to this window's canvas for uid; its result.
    int initStrokeController(int uid);
    // Null before initStrokeController.
    IKcNetStrokeController* getStrokeController() const { return m_controller; }
    // Shows as the base window does, then reports the canvas size to the classroom program.
    void showCanvas(bool isTeacher, QString ratio);

signals:
    void signalNetCanvasClose();
    void signalClearAllBtnClicked();
    void signalClearOwnBtnClicked();
    void signalClearOtherBtnClicked();

protected:
    void sendNetEvent(const QJsonObject& event) override;
    void clearOwnStrokes() override;
    ::KcClearBoxWidget* createClearBox() override;
    void hideFinished() override;

private:
    void send(const QJsonObject& message);

    KcIPC* m_ipc = nullptr;
    IKcNetStrokeController* m_controller = nullptr;
    KcIpcStrokeSender* m_strokeSender = nullptr;
    KcStrokeNoticeReceiver* m_notices = nullptr;
};

} // namespace CanvasProgram
