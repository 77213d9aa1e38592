#pragma once

#include "kccanvastoolbarbase.h"

// The shared whiteboard's movable tool bar: pen, eraser, clear, save and (for whoever may close
// the whiteboard) exit.
class KCFACET_EXPORT KcNetCanvasToolBarWidget : public KcCanvasToolBarBase
{
    Q_OBJECT

public:
    KcNetCanvasToolBarWidget(double scale, bool showExit, QWidget* parent);

    void renewToolBarStatus(bool showExit) override;
    // 1 pen, 2 eraser, 3 clear; any other value only clears the exit button's selection.
    void selectTool(int tool) override;

    kcfacet::KcToolButton* penButton() const { return m_penButton; }
    kcfacet::KcToolButton* eraserButton() const { return m_eraserButton; }
    kcfacet::KcToolButton* clearButton() const { return m_clearButton; }
    kcfacet::KcToolButton* saveButton() const { return m_saveButton; }
    kcfacet::KcToolButton* exitButton() const { return m_exitButton; }

signals:
    void signalStrokeBtnClicked();
    void signalEraserBtnClicked();
    void signalClearBtnClicked();
    void signalSaveBtnClicked();
    void signalExitBtnClicked();

private slots:
    void slotToolBarMove(QPoint point);
    void slotStrokeBtnClicked();
    void slotEraserBtnClicked();
    void slotClearBtnClicked();
    void slotSaveBtnClicked();
    void slotExitBtnClicked();

private:
    kcfacet::KcToolButton* m_penButton = nullptr;
    kcfacet::KcToolButton* m_eraserButton = nullptr;
    kcfacet::KcToolButton* m_clearButton = nullptr;
    kcfacet::KcToolButton* m_saveButton = nullptr;
};
