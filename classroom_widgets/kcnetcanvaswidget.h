#pragma once

#include "kccanvaswindowbase.h"

#include <QJsonObject>

class IKcEventCenter;
class IKcNetCommandsTransfor;
class IKcNetStrokeController;
class KcClearBoxWidget;
class KcNetCanvasToolBarWidget;
class QPropertyAnimation;

// The lesson's shared whiteboard, full screen: the canvas at the lesson's ratio between dark
// bars, sliding in from the bottom, with its tool bar, the stroke synchronisation switched on
// while it shows, snapshots of the page and the whiteboard's net commands.
class KCFACET_EXPORT KcNetCanvasWidget : public KcCanvasWindowBase
{
    Q_OBJECT

public:
    enum NetCommand { StartWhiteboard = 0, StopWhiteboard = 1, ClearWhiteboard = 2 };

    KcNetCanvasWidget(double scale, bool isTeacher, QWidget* parent);
    ~KcNetCanvasWidget() override;

    void showCanvas(bool isTeacher, QString ratio);
    void hideCanvas();
    void resetCanvas();
    void clearAll();
    void sendNetCommandMsg(NetCommand command, bool initOpen);
    void setIKcEventCenter(IKcEventCenter* eventCenter);
    void setNetCommandsTransfor(IKcNetCommandsTransfor* transfer);
    void setListenerSlideID(QJsonObject slide);
    void getJSONObj(QJsonObject& out);
    void fromJSONObj(QJsonObject& in);

    QString ratio() const { return m_ratio; }
    KcNetCanvasToolBarWidget* toolBar() const { return m_toolBar; }
    KcClearBoxWidget* clearBox() const { return m_clearBox; }

signals:
    void signalExitBtnClicked();
    void signalStokeBtnClicked();
    void signalPressOnCanvas();

protected:
    // Where the window's net commands go: the net-commands transfer.
    virtual void sendNetEvent(const QJsonObject& event);
    // A listener's clear: its own strokes, through "ID_NET_DELETE_OWN".
    virtual void clearOwnStrokes();
    // The teacher's clear box, made on first use.
    virtual KcClearBoxWidget* createClearBox();
    // The slide-out has ended; the window is about to hide.
    virtual void hideFinished() {}

    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotExitBtnClicked();
    void slotStokeBtnClicked();
    void slotClearAllClicked();
    void slotEarserBtnClicked();
    void slotClearBtnClicked();
    void slotSaveBtnClicked();
    void slotHideAfter();
    void slotPressOnCanvas();

private:
    IKcAction* toolAction(const char* id) override;
    void eraseAllChosen() override;
    void initToolBar();
    void showClearBox();
    void showAnimation();
    void raiseAsListener();

    KcNetCanvasToolBarWidget* m_toolBar = nullptr;
    IKcNetCommandsTransfor* m_transfer = nullptr;
    IKcNetStrokeController* m_strokeController = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    KcClearBoxWidget* m_clearBox = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    bool m_hiding = false;
    QString m_ratio;
    bool m_teacher = false;
};
