/*
 * Runs the drawing canvas over the booth picture by joining its tool bar to the drawing actions.
 * Tool bar signals arrive in the slots here, which either trigger an action by its id, open or
 * close the option boxes, or pass the request on as a signal to the owner. The shared m_penMode
 * decides what an eraser click means. showCanvas sizes the canvas before showing it, and
 * hideCanvas closes the boxes before hiding it.
 */
#include "kcvisualizercanvaswidget.h"

#include "kccanvaswindowconstants.h"
#include "kcvisualizercanvastoolbarwidget.h"

#include <ikcaction.h>
#include <ikcactionmanager.h>

#include <QAbstractScrollArea>

using namespace KcCanvasWindowConstants;

KcVisualizerCanvasWidget::KcVisualizerCanvasWidget(double scale, QWidget* parent)
    : KcCanvasWindowBase(scale, kBoothSlideAlpha, parent)
{
    m_boxesTopLevel = true;
    // This string-based connect is resolved by name at run time, so renaming the signal or the
    // slot still compiles but loses the connection.
    if (m_view)
        connect(m_view, SIGNAL(signalCanvasMousePress()), this, SLOT(slotPressOnCanvas()));
    initToolBar();
}

void KcVisualizerCanvasWidget::initToolBar()
{
    m_toolBar = new KcVisualizerCanvasToolBarWidget(m_scale, m_view);
    // The base class gets the same bar that m_toolBar points to, so both work on one object.
    setToolBar(m_toolBar);
    connect(m_toolBar, &KcVisualizerCanvasToolBarWidget::signalStrokeBtnClicked, this,
            &KcVisualizerCanvasWidget::slotStokeBtnClicked);
    connect(m_toolBar, &KcVisualizerCanvasToolBarWidget::signalEraserBtnClicked, this,
            &KcVisualizerCanvasWidget::slotEarserBtnClicked);
    connect(m_toolBar, &KcVisualizerCanvasToolBarWidget::signalSaveBtnClicked, this,
            &KcVisualizerCanvasWidget::slotSaveBtnClicked);
    connect(m_toolBar, &KcVisualizerCanvasToolBarWidget::signalExitBtnClicked, this,
            &KcVisualizerCanvasWidget::slotExitBtnClicked);
    connect(m_toolBar, &KcVisualizerCanvasToolBarWidget::signalRoateBtnClicked, this,
            &KcVisualizerCanvasWidget::slotRoateBtnClicked);
}

IKcAction* KcVisualizerCanvasWidget::toolAction(const char* id)
{
    // Null without an action manager, so a caller must be ready for a missing action.
    return m_actionManager ? m_actionManager->getAction(QLatin1String(id)) : nullptr;
}

void KcVisualizerCanvasWidget::showCanvas(bool isTeacher, QString ratio)
{
    Q_UNUSED(ratio)
    // The canvas size is kept from the last teacher's show; the first one is the screen's.
    if (isTeacher)
        m_canvasSize = m_screen;
    applyGeometry(KcCanvasGeometry::forCanvasSize(m_screen, m_canvasSize));
    m_toolBar->renewToolBarStatus(isTeacher);
    m_backWidget->show();
    show();
    // Placed last, because renewToolBarStatus has just changed the bar's width.
    placeToolBar();
}

void KcVisualizerCanvasWidget::hideCanvas()
{
    hidePenBoxWidget();
    hideEraserBoxWidget();
    m_toolBar->clearExitSelection();
    slotHideAfter();
}

void KcVisualizerCanvasWidget::clearAll()
{
    triggerToolAction(kDeleteAllAction);
}

void KcVisualizerCanvasWidget::slotStokeBtnClicked()
{
    strokeButtonClicked();
}

void KcVisualizerCanvasWidget::slotEarserBtnClicked()
{
    hidePenBoxWidget();
    hideSaveWidget();
    // Coming from the pen, the first click selects the eraser and clears m_penMode; a second click
    // finds it false and opens the eraser box instead.
    if (m_penMode) {
        m_toolBar->selectTool(2);
        triggerToolAction(kEraserAction);
    } else {
        showEraserBox();
    }
    m_penMode = false;
}

void KcVisualizerCanvasWidget::slotClearAllClicked()
{
    triggerToolAction(kDeleteAllAction);
    // Unlike clearAll, this also runs the pen button's handler after wiping the page.
    slotStokeBtnClicked();
}

void KcVisualizerCanvasWidget::eraseAllChosen()
{
    slotClearAllClicked();
}

void KcVisualizerCanvasWidget::slotSaveBtnClicked()
{
    saveAndNotify();
}

void KcVisualizerCanvasWidget::slotExitBtnClicked()
{
    hideSaveWidget();
    emit signalExitBtnClicked();
}

void KcVisualizerCanvasWidget::slotRoateBtnClicked()
{
    emit signalRoateBtnClicked();
}

void KcVisualizerCanvasWidget::slotPressOnCanvas()
{
    // Emitted before the boxes close, so directly connected receivers run while they are still
    // open.
    emit signalPressOnCanvas();
    closeBoxesOnPress();
}

void KcVisualizerCanvasWidget::slotHideAfter()
{
    m_backWidget->hide();
    hide();
}

void KcVisualizerCanvasWidget::closeEvent(QCloseEvent* event)
{
    // Calls QWidget's handler directly, so a closeEvent override in KcCanvasWindowBase would be
    // bypassed.
    QWidget::closeEvent(event);
}
