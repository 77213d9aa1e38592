#pragma once

#include "kcfacet_global.h"

#include <QPoint>
#include <QSize>
#include <QVector>
#include <QWidget>

class QHBoxLayout;

namespace kcfacet {
class KcToolButton;
}

// What the two canvas tool bars share: the back widget and its row of buttons, the selected look
// of a button, and dragging inside the canvas (by the bar itself or by any of its buttons).
class KCFACET_EXPORT KcCanvasToolBarBase : public QWidget
{
    Q_OBJECT

public:
    // The canvas size the bar stays inside, and where the canvas starts in the bar's parent.
    void setMoveArea(int width, int height);
    void setMoveOffset(int x, int y);
    // Moves the bar to the screen point p less the offset, kept fully inside the canvas.
    void moveInside(const QPoint& p);

    static bool isSelected(const kcfacet::KcToolButton* button);

    // The exit button shown or not, with the bar's width that goes with it.
    virtual void renewToolBarStatus(bool showExit) = 0;
    // 1 pen, 2 eraser (the net bar also 3 clear); other values only clear the exit selection.
    virtual void selectTool(int tool) = 0;
    // The pen selected, the others not.
    void resetButtons() { selectTool(1); }
    void clearExitSelection();

protected:
    KcCanvasToolBarBase(double scale, QWidget* parent);

    kcfacet::KcToolButton* makeButton(const char* name, const char* normal, const char* down, const QString& text);
    static void setSelected(kcfacet::KcToolButton* button, bool selected);
    // Sets the bar's width and the row's right margin for a bar with or without its exit button.
    void applyExitLayout(bool showExit, int widthWithExit, int widthWithout, int rightWithout);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    double m_scale;
    QWidget* m_backWidget = nullptr;
    QHBoxLayout* m_row = nullptr;
    kcfacet::KcToolButton* m_exitButton = nullptr;

private:
    QSize m_moveArea{0, 0};
    QPoint m_offset{0, 0};
    bool m_pressed = false;
    QPoint m_pressPos{0, 0};
};
