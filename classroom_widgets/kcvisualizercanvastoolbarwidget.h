#pragma once

#include "kccanvastoolbarbase.h"

// The booth canvas's movable tool bar: pen, eraser, rotate (the booth picture) and exit.
class KCFACET_EXPORT KcVisualizerCanvasToolBarWidget : public KcCanvasToolBarBase
{
    Q_OBJECT

public:
    KcVisualizerCanvasToolBarWidget(double scale, QWidget* parent);

    void renewToolBarStatus(bool showExit) override;
    // 1 pen, 2 eraser; any other value only clears the exit button's selection.
    void selectTool(int tool) override;

    kcfacet::KcToolButton* penButton() const { return m_penButton; }
    kcfacet::KcToolButton* eraserButton() const { return m_eraserButton; }
    kcfacet::KcToolButton* rotateButton() const { return m_rotateButton; }
    kcfacet::KcToolButton* exitButton() const { return m_exitButton; }

signals:
    void signalStrokeBtnClicked();
    void signalEraserBtnClicked();
    void signalSaveBtnClicked();
    void signalExitBtnClicked();
    void signalRoateBtnClicked();

private slots:
    void slotToolBarMove(QPoint point);
    void slotStrokeBtnClicked();
    void slotEraserBtnClicked();
    void slotSaveBtnClicked();
    void slotExitBtnClicked();
    void slotRoateBtnClicked();

private:
    kcfacet::KcToolButton* m_penButton = nullptr;
    kcfacet::KcToolButton* m_eraserButton = nullptr;
    kcfacet::KcToolButton* m_rotateButton = nullptr;
};
