/*
 * Runs a whiteboard window that slides in from the bottom edge, connects its tool bar to the
 * canvas actions and moves drawings in and out as JSON. showCanvas sets the geometry and window
 * flags before the slide, while hideCanvas slides out first and the window is hidden only when the
 * animation ends. The event center has to be set before resetCanvas can prepare the stroke
 * controller, whose sending is switched on by showing and off by hiding. The teacher flag decides
 * the exit button, the stay-on-top flag and what the clear button does.
 */
#include "kcnetcanvaswidget.h"

#include "kcactionsmanager.h"
#include "kccanvaswindowconstants.h"
#include "kcclearboxwidget.h"
#include "kcnetcanvastoolbarwidget.h"
#include "kcnetstrokecontroller.h"

#include <ikcaction.h>
#include <ikcactionmanager.h>
#include <ikccanvas.h>
#include <ikccanvasitem.h>
#include <ikccanvaspage.h>
#include <ikceventcenter.h>
#include <ikcframepluginscontroller.h>
#include <ikcnetcommandstransfor.h>
#include <ikcnetstrokecontroller.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QPropertyAnimation>

using namespace KcCanvasWindowConstants;

namespace {

// The application property as a positive int, else fallback.
int positiveProperty(const char* name, int fallback)
{
    // An unset property, or one that is not a number, leaves ok false and gives the fallback. So
    // do zero and negative values, which keeps the scale factors in fromJSONObj above zero.
    bool ok = false;
    const int value = qApp->property(name).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

KcNetCanvasWidget::KcNetCanvasWidget(double scale, bool isTeacher, QWidget* parent)
    : KcCanvasWindowBase(scale, kNetSlideAlpha, parent)
    , m_teacher(isTeacher)
{
    initToolBar();
    m_animation = new QPropertyAnimation(m_backWidget, "geometry", this);
    m_animation->setDuration(kSlideMs);
    // One animation serves both directions, so finished also arrives after sliding in; m_hiding
    // tells the two apart.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_hiding)
            slotHideAfter();
    });
    // A press on the canvas is announced (the listener screen hides its panels on it).
    if (m_view)
        connect(m_view, SIGNAL(signalCanvasMousePress()), this, SLOT(slotPressOnCanvas()));
}

KcNetCanvasWidget::~KcNetCanvasWidget()
{
    // These objects are handed in from outside or come from KcNetStrokeController::instance(), so
    // the pointers are dropped and nothing is deleted.
    m_transfer = nullptr;
    m_strokeController = nullptr;
    m_eventCenter = nullptr;
}

void KcNetCanvasWidget::initToolBar()
{
    // The teacher flag serves as showExit, so the exit button belongs to the teacher's bar;
    // showCanvas applies it again if the role changes.
    m_toolBar = new KcNetCanvasToolBarWidget(m_scale, m_teacher, m_view);
    setToolBar(m_toolBar);
    connect(m_toolBar, &KcNetCanvasToolBarWidget::signalStrokeBtnClicked, this, &KcNetCanvasWidget::slotStokeBtnClicked);
    connect(m_toolBar, &KcNetCanvasToolBarWidget::signalEraserBtnClicked, this, &KcNetCanvasWidget::slotEarserBtnClicked);
    connect(m_toolBar, &KcNetCanvasToolBarWidget::signalClearBtnClicked, this, &KcNetCanvasWidget::slotClearBtnClicked);
    connect(m_toolBar, &KcNetCanvasToolBarWidget::signalSaveBtnClicked, this, &KcNetCanvasWidget::slotSaveBtnClicked);
    connect(m_toolBar, &KcNetCanvasToolBarWidget::signalExitBtnClicked, this, &KcNetCanvasWidget::slotExitBtnClicked);
}

IKcAction* KcNetCanvasWidget::toolAction(const char* id)
{
    return m_actionsManager ? m_actionsManager->getAction(QLatin1String(id)) : nullptr;
}

void KcNetCanvasWidget::setIKcEventCenter(IKcEventCenter* eventCenter)
{
    // A null event center is ignored, so an earlier one stays in use.
    if (!eventCenter)
        return;
    m_eventCenter = eventCenter;
    m_strokeController = KcNetStrokeController::instance();
    m_eventCenter->setNetStrokeController(m_strokeController);
}

void KcNetCanvasWidget::setNetCommandsTransfor(IKcNetCommandsTransfor* transfer)
{
    m_transfer = transfer;
}

void KcNetCanvasWidget::setListenerSlideID(QJsonObject slide)
{
    Q_UNUSED(slide)
}

void KcNetCanvasWidget::resetCanvas()
{
    // Ties the controller to the present canvas, plug-ins and event center. An unset user id
    // property is passed as 0.
    if (m_strokeController)
        m_strokeController->initController(qApp->property(kUidProperty).toInt(), m_plugins, m_canvas, m_eventCenter);
}

void KcNetCanvasWidget::showCanvas(bool isTeacher, QString ratio)
{
    m_teacher = isTeacher;
    if (m_strokeController)
        m_strokeController->setSendEnabled(true);
    const KcCanvasGeometry geometry = KcCanvasGeometry::forNetCanvas(m_screen, isTeacher, ratio);
    // The ratio the geometry reports is kept, not the argument, and sendNetCommandMsg later sends
    // it with StartWhiteboard.
    m_ratio = geometry.ratio();
    applyGeometry(geometry);
    m_toolBar->renewToolBarStatus(isTeacher);
    // The listener's whiteboard stays above the classroom program's windows.
    m_backWidget->setWindowFlag(Qt::WindowStaysOnTopHint, !isTeacher);
    setWindowFlag(Qt::WindowStaysOnTopHint, !isTeacher);
    // Changing a window flag hides a visible widget in Qt, so the show calls for both windows have
    // to come after the flags.
    m_backWidget->show();
    placeToolBar();
    show();
    if (!isTeacher)
        raiseAsListener();
    showAnimation();
}

void KcNetCanvasWidget::raiseAsListener()
{
    m_backWidget->raise();
    raise();
}

void KcNetCanvasWidget::showAnimation()
{
    const int w = m_screen.width();
    const int h = m_screen.height();
    // Calling this during a hide cancels it: stop() emits no finished signal, and m_hiding is
    // already false when the new slide ends, so slotHideAfter does not run.
    m_hiding = false;
    m_animation->stop();
    m_backWidget->move(0, h);
    // On a screen 1080 high the slide runs from y 1080, just below the screen, to y 0. Width and
    // height are the same at both ends, so the window moves without being resized.
    m_animation->setStartValue(QRect(0, h, w, h));
    m_animation->setEndValue(QRect(0, 0, w, h));
    m_animation->start();
}

void KcNetCanvasWidget::hideCanvas()
{
    hidePenBoxWidget();
    hideEraserBoxWidget();
    m_toolBar->clearExitSelection();
    m_animation->stop();
    m_hiding = true;
    // Starting from the present geometry lets a hide that interrupts the slide-in continue from
    // where the window is, without a jump.
    m_animation->setStartValue(m_backWidget->geometry());
    m_animation->setEndValue(QRect(0, m_screen.height(), m_screen.width(), m_screen.height()));
    m_animation->start();
    // Sending stops as soon as the hide begins, while the window is still sliding.
    if (m_strokeController)
        m_strokeController->setSendEnabled(false);
}

void KcNetCanvasWidget::slotHideAfter()
{
    // Cleared before the windows are hidden, so the state is already reset if the hide leads to
    // another call.
    m_hiding = false;
    hideFinished();
    m_backWidget->hide();
    hide();
}

void KcNetCanvasWidget::clearAll()
{
    triggerToolAction(kDeleteAllAction);
}

void KcNetCanvasWidget::sendNetCommandMsg(NetCommand command, bool initOpen)
{
    QJsonObject event;
    switch (command) {
    case StartWhiteboard:
        event = {{kEventIdKey, kStartWhiteboard}, {kInitOpenKey, initOpen}, {kProportionKey, m_ratio}};
        break;
    case StopWhiteboard:
        event = {{kEventIdKey, kStopWhiteboard}};
        break;
    case ClearWhiteboard:
        event = {{kEventIdKey, kClearWhiteboard}};
        break;
    default:
        qWarning() << "KcNetCanvasWidget: no net command" << int(command);
        // Returning here keeps an event without an id from being sent.
        return;
    }
    sendNetEvent(event);
}

void KcNetCanvasWidget::sendNetEvent(const QJsonObject& event)
{
    // Without a transfer object the event is dropped silently.
    if (m_transfer)
        m_transfer->sendNetEvent(event);
}

void KcNetCanvasWidget::getJSONObj(QJsonObject& out)
{
    IKcCanvasPage* page = m_canvas ? m_canvas->currentPage() : nullptr;
    // Without a current page, out is left untouched, so the caller finds neither a slide nor an
    // items entry added.
    if (!page)
        return;
    QJsonObject slide;
    page->getPageJson(slide);
    out[QLatin1String(kSlideKey)] = slide;
    QList<IKcCanvasItem*> items;
    page->getItems(items);
    const QVariant width = qApp->property(kCanvasWidthProperty);
    const QVariant height = qApp->property(kCanvasHeightProperty);
    QJsonArray array;
    for (IKcCanvasItem* item : qAsConst(items)) {
        QJsonObject json;
        item->toJson(json);
        // Each item carries the size of the canvas it was written on, which fromJSONObj needs for
        // scaling. An unset property is written as 0, and the reader then leaves the item
        // unscaled.
        json[QLatin1String(kCanvasWidthProperty)] = width.toInt();
        json[QLatin1String(kCanvasHeightProperty)] = height.toInt();
        array.append(json);
    }
    out[QLatin1String(kItemsKey)] = array;
}

// Adds the items to the current page without removing those already there. Only the items array
// and the entries inside it are read; the slide entry that getJSONObj writes is not used.
void KcNetCanvasWidget::fromJSONObj(QJsonObject& in)
{
    IKcCanvasPage* page = m_canvas ? m_canvas->currentPage() : nullptr;
    if (!page || !m_plugins)
        return;
    const int localWidth = positiveProperty(kCanvasWidthProperty, kFallbackCanvasWidth);
    const int localHeight = positiveProperty(kCanvasHeightProperty, kFallbackCanvasHeight);
    const QJsonArray items = in.value(QLatin1String(kItemsKey)).toArray();
    for (const QJsonValue& value : items) {
        QJsonObject obj = value.toObject();
        const QString type = obj.value(QLatin1String(kItemTypeKey)).toString();
        IKcCanvasItem* item = nullptr;
        m_plugins->createItem(type, {{"fun", "fromJSONObj"}, {"type", 1}}, item);
        // The pointer starts as null for each entry, so a type that yields no item is noticed here
        // and skipped, and the rest of the snapshot is still restored.
        if (!item) {
            qWarning() << "KcNetCanvasWidget: snapshot item of type" << type << "skipped";
            continue;
        }
        // The stored colour is replaced before fromJson reads the object, so restored items share
        // one colour whatever they were drawn in.
        obj[QLatin1String(kColorKey)] = QLatin1String(kRestoredColor);
        item->fromJson(obj);
        page->addItem(item, 1);
        // An item without a usable writer's size is kept as written.
        const double writerWidth = obj.value(QLatin1String(kCanvasWidthProperty)).toDouble();
        const double writerHeight = obj.value(QLatin1String(kCanvasHeightProperty)).toDouble();
        // An item written on a 1000 by 500 canvas and restored on one of 1500 by 1000 is scaled by
        // 1.5 across and 2 down, about the origin. The axes are independent, so shapes stretch
        // when the proportions differ.
        if (writerWidth > 0 && writerHeight > 0)
            item->scaleItem(QPointF(0, 0), float(localWidth) / float(writerWidth),
                            float(localHeight) / float(writerHeight));
        else
            qWarning() << "KcNetCanvasWidget: snapshot item without its canvas size restored unscaled";
    }
}

void KcNetCanvasWidget::slotStokeBtnClicked()
{
    strokeButtonClicked();
}

void KcNetCanvasWidget::slotEarserBtnClicked()
{
    hidePenBoxWidget();
    hideSaveWidget();
    // Only a click that leaves pen mode selects the eraser; when pen mode is already off, the
    // click just closes the pen box and the save widget.
    if (m_penMode) {
        m_toolBar->selectTool(2);
        triggerToolAction(kEraserAction);
    }
    m_penMode = false;
}

void KcNetCanvasWidget::slotClearBtnClicked()
{
    hidePenBoxWidget();
    hideSaveWidget();
    // The teacher is given a box to choose from, while a listener's click deletes at once and is
    // limited to the action for own strokes.
    if (m_teacher)
        showClearBox();
    else
        clearOwnStrokes();
}

void KcNetCanvasWidget::clearOwnStrokes()
{
    IKcAction* action = m_actionManager ? m_actionManager->getAction(QLatin1String(kNetDeleteOwn)) : nullptr;
    if (!action) {
        qWarning() << "KcNetCanvasWidget: no action" << kNetDeleteOwn;
        return;
    }
    action->triggerAction();
}

KcClearBoxWidget* KcNetCanvasWidget::createClearBox()
{
    return new KcClearBoxWidget(m_scale, m_boxesTopLevel, this);
}

void KcNetCanvasWidget::showClearBox()
{
    // The box is created on first use and then reused, so it receives the action manager once,
    // while its place is worked out at each opening.
    if (!m_clearBox) {
        m_clearBox = createClearBox();
        m_clearBox->setAction(m_actionManager);
    }
    placeBox(m_clearBox, kBoxStep);
}

void KcNetCanvasWidget::slotSaveBtnClicked()
{
    saveAndNotify();
}

void KcNetCanvasWidget::slotExitBtnClicked()
{
    hideSaveWidget();
    // Nothing is hidden here apart from the save widget; closing the whiteboard is left to whoever
    // receives the signal.
    emit signalExitBtnClicked();
}

void KcNetCanvasWidget::slotClearAllClicked()
{
    sendNetEvent({{kEventIdKey, kClearWhiteboard}});
    // Goes through the pen button's handler, so after clearing everything the tool bar and canvas
    // take the same path as for a click on the pen.
    slotStokeBtnClicked();
}

void KcNetCanvasWidget::eraseAllChosen()
{
    slotClearAllClicked();
}

void KcNetCanvasWidget::slotPressOnCanvas()
{
    emit signalPressOnCanvas();
    closeBoxesOnPress();
    // The clear box is created on demand, so it may still be null when the canvas is pressed.
    if (m_clearBox && m_clearBox->isVisible())
        m_clearBox->close();
}

void KcNetCanvasWidget::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}
