#pragma once

#include "kccanvaspopupbox.h"

class IKcAction;
class KcEraserButton;

// The eraser's choices: erase by touch (the current tool, so only closes the box) or erase the
// whole page.
class KCFACET_EXPORT KcEraserBoxWidget : public KcCanvasPopupBox
{
    Q_OBJECT

public:
    KcEraserBoxWidget(double scale, bool topLevel, QWidget* parent);

    // The erase-all action (not owned).
    void setAction(IKcAction* action);

    KcEraserButton* eraserButton() const { return m_eraserButton; }
    KcEraserButton* eraseAllButton() const { return m_eraseAllButton; }

signals:
    void signalEraserAll();

private slots:
    void slotEraserBtnClicked();
    void slotEraserAllBtnClicked();

private:
    IKcAction* m_action = nullptr;
    KcEraserButton* m_eraserButton = nullptr;
    KcEraserButton* m_eraseAllButton = nullptr;
};
