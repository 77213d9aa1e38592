/*
 * Lays out the booth canvas's tool bar and turns button clicks into signals of the bar. The
 * constructor builds the row once at the given scale. A click then reaches a private slot that
 * only re-emits it, so the canvas window connects to the bar and not to single buttons. The click
 * slots change no selection: the owner calls selectTool for that, and renewToolBarStatus to show
 * or hide the exit button.
 */
#include "kcvisualizercanvastoolbarwidget.h"

#include "kccanvaswindowconstants.h"
#include "kctoolbutton.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QLabel>

using namespace KcCanvasWindowConstants;
using kcfacet::KcToolButton;
using KcWidgetScale::px;

KcVisualizerCanvasToolBarWidget::KcVisualizerCanvasToolBarWidget(double scale, QWidget* parent)
    : KcCanvasToolBarBase(scale, parent)
{
    m_penButton = makeButton("userExitBtn", kPenNormal, kPenDown, tr("ID_TOOLBAR_STROKE"));
    m_eraserButton = makeButton("adjustBtn", kEraserNormal, kEraserDown, tr("ID_TOOLBAR_ERASER"));
    m_rotateButton = makeButton("roatetBtn", kRotateNormal, kRotateDown, tr("ID_ROATE_VIDEO"));
    m_exitButton = makeButton("userExitBtn", kExitNormal, kExitDown, tr("ID_THUMBNAIL_EXIT"));
    auto* separator = new QLabel(m_backWidget);
    separator->setFixedSize(px(kBarSeparatorWidth, scale), px(kBarSeparatorHeight, scale));
    separator->setStyleSheet(QLatin1String(kBarSeparatorStyle));

    // A fixed size sets minimum and maximum alike, so the layout cannot stretch the bar. This
    // first width holds until renewToolBarStatus replaces it.
    setFixedSize(px(kBoothBarWidthFirst, scale), px(kBarHeight, scale));
    m_row->setContentsMargins(px(kBarMarginLeft, scale), px(kBarMarginTop, scale), px(kBarMarginRightExit, scale),
                              px(kBarMarginBottom, scale));
    m_row->addWidget(m_penButton);
    m_row->addSpacing(px(kSpaceWide, scale));
    m_row->addWidget(m_eraserButton);
    m_row->addSpacing(px(kSpace, scale));
    m_row->addWidget(m_rotateButton);
    m_row->addSpacing(px(kSpace, scale));
    m_row->addWidget(separator);
    m_row->addSpacing(px(kSpaceSeparator, scale));
    m_row->addWidget(m_exitButton);

    connect(m_penButton, &KcToolButton::signalButtonClicked, this,
            &KcVisualizerCanvasToolBarWidget::slotStrokeBtnClicked);
    connect(m_eraserButton, &KcToolButton::signalButtonClicked, this,
            &KcVisualizerCanvasToolBarWidget::slotEraserBtnClicked);
    connect(m_rotateButton, &KcToolButton::signalButtonClicked, this,
            &KcVisualizerCanvasToolBarWidget::slotRoateBtnClicked);
    connect(m_exitButton, &KcToolButton::signalButtonClicked, this,
            &KcVisualizerCanvasToolBarWidget::slotExitBtnClicked);
}

void KcVisualizerCanvasToolBarWidget::renewToolBarStatus(bool showExit)
{
    // The margins stay those of the first layout.
    setFixedSize(px(showExit ? kBoothBarWidthExit : kBoothBarWidth, m_scale), px(kBarHeight, m_scale));
    // A hidden widget takes no room in a Qt layout, hence the two widths above. The separator and
    // the spacing before the exit button stay in the row either way.
    m_exitButton->setVisible(showExit);
}

void KcVisualizerCanvasToolBarWidget::selectTool(int tool)
{
    // Pen and eraser keep their state here: after selectTool(1), a call with 0 leaves the pen
    // selected.
    if (tool != 1 && tool != 2) {
        setSelected(m_exitButton, false);
        return;
    }
    // One comparison per button keeps pen and eraser exclusive: tool 2 gives pen off, eraser on.
    setSelected(m_penButton, tool == 1);
    setSelected(m_eraserButton, tool == 2);
    setSelected(m_exitButton, false);
}

void KcVisualizerCanvasToolBarWidget::slotToolBarMove(QPoint point)
{
    moveInside(point);
}

void KcVisualizerCanvasToolBarWidget::slotStrokeBtnClicked()
{
    emit signalStrokeBtnClicked();
}

void KcVisualizerCanvasToolBarWidget::slotEraserBtnClicked()
{
    emit signalEraserBtnClicked();
}

void KcVisualizerCanvasToolBarWidget::slotSaveBtnClicked()
{
    emit signalSaveBtnClicked();
}

void KcVisualizerCanvasToolBarWidget::slotExitBtnClicked()
{
    emit signalExitBtnClicked();
}

void KcVisualizerCanvasToolBarWidget::slotRoateBtnClicked()
{
    emit signalRoateBtnClicked();
}
