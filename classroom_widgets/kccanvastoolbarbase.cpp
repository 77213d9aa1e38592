/*
 * Builds the shell of a tool bar whose button row a derived class fills, and keeps it draggable
 * within a canvas rectangle. Drags on the bar and moves reported by its buttons both end in
 * moveInside(), which works from the size and offset given to setMoveArea() and setMoveOffset().
 * The selected state lives on the button itself as a dynamic property, written by setSelected()
 * and read by isSelected().
 */
#include "kccanvastoolbarbase.h"

#include "kccanvaswindowconstants.h"
#include "kctoolbutton.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QMouseEvent>

using namespace KcCanvasWindowConstants;
using kcfacet::KcToolButton;
using KcWidgetScale::px;

namespace {
constexpr char kSelectedProperty[] = "kcCanvasSelected";
}

KcCanvasToolBarBase::KcCanvasToolBarBase(double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setStyleSheet(QLatin1String(kBarStyleSheet));
    m_row = new QHBoxLayout(m_backWidget);
    m_row->setSpacing(0);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_backWidget);
}

void KcCanvasToolBarBase::setMoveArea(int width, int height)
{
    m_moveArea = QSize(width, height);
}

void KcCanvasToolBarBase::setMoveOffset(int x, int y)
{
    m_offset = QPoint(x, y);
}

void KcCanvasToolBarBase::moveInside(const QPoint& p)
{
    // Needs setMoveArea() first: with the initial 0 by 0 area the right and bottom limits give
    // negative positions. Example: offset 100, area width 1920, bar width 298 and p.x 1900 give x
    // = 1800, cut back to 1622.
    int x = p.x() - m_offset.x();
    int y = p.y() - m_offset.y();
    if (x < 0)
        x = 0;
    if (x + width() > m_moveArea.width())
        x = m_moveArea.width() - width();
    if (y < 0)
        y = 0;
    if (y + height() > m_moveArea.height())
        y = m_moveArea.height() - height();
    move(x, y);
}

bool KcCanvasToolBarBase::isSelected(const KcToolButton* button)
{
    return button && button->property(kSelectedProperty).toBool();
}

void KcCanvasToolBarBase::clearExitSelection()
{
    if (m_exitButton)
        setSelected(m_exitButton, false);
}

KcToolButton* KcCanvasToolBarBase::makeButton(const char* name, const char* normal, const char* down,
                                              const QString& text)
{
    // The button is a child of the back widget but not yet in m_row; the caller has to add it
    // there.
    auto* button = new KcToolButton(m_scale, m_backWidget);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(px(kBarButtonWidth, m_scale), px(kBarButtonHeight, m_scale));
    button->setImages({QLatin1String(normal), QLatin1String(down), QLatin1String(down)}, text);
    connect(button, &KcToolButton::signalButtonMoved, this, &KcCanvasToolBarBase::moveInside);
    return button;
}

void KcCanvasToolBarBase::setSelected(KcToolButton* button, bool selected)
{
    // The button must not be null here, unlike in isSelected().
    button->setProperty(kSelectedProperty, selected);
    // A selected button keeps its pressed picture when the pointer leaves it.
    button->setHoverEnabled(!selected);
    button->setTextSelected(selected);
    button->showSelected(selected);
}

void KcCanvasToolBarBase::applyExitLayout(bool showExit, int widthWithExit, int widthWithout, int rightWithout)
{
    // The width is fixed, not derived from the buttons, so both widths passed in must leave room
    // for the derived bar's row.
    setFixedSize(px(showExit ? widthWithExit : widthWithout, m_scale), px(kBarHeight, m_scale));
    m_row->setContentsMargins(px(kBarMarginLeft, m_scale), px(kBarMarginTop, m_scale),
                              px(showExit ? kBarMarginRightExit : rightWithout, m_scale),
                              px(kBarMarginBottom, m_scale));
    if (m_exitButton)
        m_exitButton->setVisible(showExit);
}

void KcCanvasToolBarBase::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // Kept in the bar's own coordinates, so that subtracting it from the screen point leaves the
    // grabbed spot under the pointer.
    m_pressPos = event->pos();
    event->accept();
}

void KcCanvasToolBarBase::mouseMoveEvent(QMouseEvent* event)
{
    // Screen points: the canvas window's letterbox starts at the screen's origin.
    if (m_pressed)
        moveInside(event->globalPos() - m_pressPos);
}

void KcCanvasToolBarBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
