/*
 * Lays out five tool buttons in one row and turns a click on each into a signal of its own,
 * leaving the action to whoever is connected. It does not track the current tool: the owner calls
 * selectTool to mark one and renewToolBarStatus to switch between the layouts with and without
 * exit. The row, the back widget, the exit button's pointer and the moving come from the base
 * class.
 */
#include "kcnetcanvastoolbarwidget.h"

#include "kccanvaswindowconstants.h"
#include "kctoolbutton.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QLabel>

using namespace KcCanvasWindowConstants;
using kcfacet::KcToolButton;
using KcWidgetScale::px;

KcNetCanvasToolBarWidget::KcNetCanvasToolBarWidget(double scale, bool showExit, QWidget* parent)
    : KcCanvasToolBarBase(scale, parent)
{
    m_penButton = makeButton("userExitBtn", kPenNormal, kPenDown, tr("ID_TOOLBAR_STROKE"));
    m_eraserButton = makeButton("adjustBtn", kEraserNormal, kEraserDown, tr("ID_TOOLBAR_ERASER"));
    m_clearButton = makeButton("clearBtn", kClearNormal, kClearDown, tr("ID_TOOLBAR_CLEAR"));
    m_saveButton = makeButton("userExitBtn", kSaveNormal, kSaveDown, tr("ID_TOOLBAR_SAVE"));
    m_exitButton = makeButton("userExitBtn", kExitNormal, kExitDown, tr("ID_THUMBNAIL_EXIT"));
    auto* separator = new QLabel(m_backWidget);
    separator->setFixedSize(px(kBarSeparatorWidth, scale), px(kBarSeparatorHeight, scale));
    separator->setStyleSheet(QLatin1String(kBarSeparatorStyle));

    m_row->addWidget(m_penButton);
    m_row->addSpacing(px(kSpaceWide, scale));
    m_row->addWidget(m_eraserButton);
    m_row->addSpacing(px(kSpace, scale));
    m_row->addWidget(m_clearButton);
    m_row->addSpacing(px(kSpace, scale));
    m_row->addWidget(separator);
    m_row->addSpacing(px(kSpaceSeparator, scale));
    m_row->addWidget(m_saveButton);
    m_row->addSpacing(px(kSpaceWide, scale));
    m_row->addWidget(m_exitButton);
    // Uses the same path as later changes, so the first width already matches showExit. It comes
    // after the row is filled, when the exit button exists.
    renewToolBarStatus(showExit);

    // A click does not change the selection here; the receiver does that through selectTool, so a
    // click it ignores leaves the marks as they were.
    connect(m_penButton, &KcToolButton::signalButtonClicked, this, &KcNetCanvasToolBarWidget::slotStrokeBtnClicked);
    connect(m_eraserButton, &KcToolButton::signalButtonClicked, this, &KcNetCanvasToolBarWidget::slotEraserBtnClicked);
    connect(m_clearButton, &KcToolButton::signalButtonClicked, this, &KcNetCanvasToolBarWidget::slotClearBtnClicked);
    connect(m_saveButton, &KcToolButton::signalButtonClicked, this, &KcNetCanvasToolBarWidget::slotSaveBtnClicked);
    connect(m_exitButton, &KcToolButton::signalButtonClicked, this, &KcNetCanvasToolBarWidget::slotExitBtnClicked);
}

void KcNetCanvasToolBarWidget::renewToolBarStatus(bool showExit)
{
    // Both bar widths are passed, and showExit decides between them.
    applyExitLayout(showExit, kNetBarWidthExit, kNetBarWidth, kBarMarginRight);
}

void KcNetCanvasToolBarWidget::selectTool(int tool)
{
    if (tool < 1 || tool > 3) {
        setSelected(m_exitButton, false);
        return;
    }
    // The three comparisons make the tools exclusive: tool 2 gives false, true, false, so the
    // eraser is marked and the pen and clear buttons are unmarked.
    setSelected(m_penButton, tool == 1);
    setSelected(m_eraserButton, tool == 2);
    setSelected(m_clearButton, tool == 3);
    setSelected(m_exitButton, false);
}

void KcNetCanvasToolBarWidget::slotToolBarMove(QPoint point)
{
    moveInside(point);
}

void KcNetCanvasToolBarWidget::slotStrokeBtnClicked()
{
    emit signalStrokeBtnClicked();
}

void KcNetCanvasToolBarWidget::slotEraserBtnClicked()
{
    emit signalEraserBtnClicked();
}

void KcNetCanvasToolBarWidget::slotClearBtnClicked()
{
    emit signalClearBtnClicked();
}

void KcNetCanvasToolBarWidget::slotSaveBtnClicked()
{
    emit signalSaveBtnClicked();
}

void KcNetCanvasToolBarWidget::slotExitBtnClicked()
{
    emit signalExitBtnClicked();
}
