#pragma once

#include "kccanvaswindowbase.h"

class KcVisualizerCanvasToolBarWidget;

// The drawing overlay over the booth camera picture: a full-screen canvas with a fully
// transparent page, its own tool bar with a rotate button, no synchronisation.
class KCFACET_EXPORT KcVisualizerCanvasWidget : public KcCanvasWindowBase
{
    Q_OBJECT

public:
    KcVisualizerCanvasWidget(double scale, QWidget* parent);

    // ratio is not used; a teacher's canvas takes the whole screen, otherwise it keeps its size.
    void showCanvas(bool isTeacher, QString ratio);
    void hideCanvas();
    void clearAll();

    KcVisualizerCanvasToolBarWidget* toolBar() const { return m_toolBar; }

signals:
    void signalExitBtnClicked();
    void signalStokeBtnClicked();
    void signalPressOnCanvas();
    void signalRoateBtnClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotExitBtnClicked();
    void slotStokeBtnClicked();
    void slotClearAllClicked();
    void slotEarserBtnClicked();
    void slotSaveBtnClicked();
    void slotHideAfter();
    void slotPressOnCanvas();
    void slotRoateBtnClicked();

private:
    IKcAction* toolAction(const char* id) override;
    void eraseAllChosen() override;
    void initToolBar();

    KcVisualizerCanvasToolBarWidget* m_toolBar = nullptr;
};
