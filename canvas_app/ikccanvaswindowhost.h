#pragma once

#include <QJsonObject>
#include <QString>

class IKcNetStrokeController;
class QObject;

// The two canvas windows as the request object drives them: the net canvas (the shared
// whiteboard) and the booth canvas (annotations over the booth picture). The windows' signals
// reach the request object through the two objects below (signalExitBtnClicked(),
// signalNetCanvasClose(), the three clear signals, signalPressOnCanvas(); the booth canvas's
// signalExitBtnClicked() and signalRoateBtnClicked()).
//
// Without a host the program still answers the start request and keeps its state, leaving every
// window operation (and the open replies, which mean a window opened) out with a log line.
class IKcCanvasWindowHost
{
public:
    enum class NetCommand { Start = 0, Stop = 1, Clear = 2 };

    virtual ~IKcCanvasWindowHost() = default;

    virtual QObject* netCanvasObject() = 0;
    virtual QObject* boothCanvasObject() = 0;

    // The net canvas's stroke controller bound for uid; the controller's initController result.
    virtual int initStrokeController(int uid) = 0;
    // Null before initStrokeController.
    virtual IKcNetStrokeController* strokeController() = 0;

    // Net canvas: shown full-screen (it reports its size over the channel), hidden (it emits
    // signalNetCanvasClose() when the hide has finished).
    virtual void showNetCanvas(bool isTeacher, const QString& ratio) = 0;
    virtual void hideNetCanvas() = 0;
    virtual void sendNetCommandMsg(NetCommand command, bool initOpen) = 0;
    virtual void setListenerSlideID(const QJsonObject& openEvent) = 0;
    virtual void renewToolBarStatus(bool showExitButton) = 0;

    // Booth canvas: shown as teacher with "16:9" and activated; hidden.
    virtual void showBoothCanvas() = 0;
    virtual void hideBoothCanvas() = 0;
};
