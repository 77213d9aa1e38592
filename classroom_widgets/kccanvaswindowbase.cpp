/*
 * Hosts a plug-in's drawing canvas between letterbox bars and runs the pen, eraser and save tools
 * around it. The constructor loads the plug-ins, takes the canvas from the Foundation plug-in and
 * then lays out the bars, an order in which each step uses the result of the one before. The
 * derived window afterwards hands in its tool bar through setToolBar() and its manager through
 * setActionManager(). m_penMode decides what a click on the pen button does, and the tool bar's
 * geometry decides where the boxes and the notice open. Without a canvas the window still comes
 * up, with its bars alone.
 */
#include "kccanvaswindowbase.h"

#include "kcactionsmanager.h"
#include "kccanvastoolbarbase.h"
#include "kccanvaswindowconstants.h"
#include "kceraserboxwidget.h"
#include "kcpenboxwidget.h"
#include "kcsavecanvaswidget.h"

#include <ikcaction.h>
#include <ikcactionmanager.h>
#include <ikccanvas.h>
#include <ikccanvasoptions.h>
#include <ikccanvaspage.h>
#include <ikcframepluginscontroller.h>
#include <ikcplugin.h>
#include <ikcpluginfoundation.h>
#include <ikcpluginstrokes.h>
#include <ikcswitchmodulecontroller.h>
#include <kcframefactory.h>
#include <kcpaths.h>
#include <kcwidgetscale.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;

namespace {

QWidget* makeBar(QWidget* parent, const char* name)
{
    // The sheet selects by object name, so the shade stays on the bar itself; WA_StyledBackground
    // has Qt paint it.
    auto* bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QString::fromLatin1(kBarStyle).arg(QLatin1String(name)));
    return bar;
}

// The picture's path in folder: the time stamp, with "_1", "_2", ... when a picture of that
// second is already there.
QString freePicturePath(const QString& folder)
{
    // The stamp is taken once, so the numbered tries share it: a second picture at 14:07:09 ends
    // in 140709_1.png, a third in 140709_2.png.
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kPictureStamp));
    QString path = folder + QLatin1Char('/') + stamp + QLatin1Char('.') + QLatin1String(kPictureSuffix);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3.%4").arg(folder, stamp).arg(n).arg(QLatin1String(kPictureSuffix));
    return path;
}

} // namespace

KcCanvasWindowBase::KcCanvasWindowBase(double scale, int slideAlpha, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_parentWidget(parent)
    , m_boxesTopLevel(parent == nullptr)
{
    // Qt::Tool makes this a window of its own even when a parent is passed.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_screen = screen->size();
    m_canvasSize = m_screen;
    initPlugins();
    initCanvas(slideAlpha);
    initBackWidget();
}

KcCanvasWindowBase::~KcCanvasWindowBase()
{
    // The manager was handed in and is not owned, so the pointer is dropped without a delete.
    m_actionManager = nullptr;
    // A top-level back widget is no child of this window.
    if (!m_parentWidget && m_backWidget) {
        // The view was laid out inside the back widget and is destroyed with it, so the pointer is
        // cleared first.
        m_view = nullptr;
        delete m_backWidget;
    }
    delete m_actionsManager;
}

void KcCanvasWindowBase::initPlugins()
{
    // Each failure on the way leaves m_foundation null, which makes initCanvas() return early and
    // leaves m_canvas and m_view null. The methods below check for that.
    m_plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(this);
    if (!m_plugins)
        return;
    const QString dir = QCoreApplication::applicationDirPath();
    m_plugins->loadPlugins({dir + QLatin1String(kFoundationFile), dir + QLatin1String(kStrokesFile)});
    IKcPlugin* plugin = m_plugins->getPlugin(QLatin1String(kFoundationPlugin));
    QObject* object = plugin ? plugin->getPluginObject() : nullptr;
    m_foundation = object ? qobject_cast<IKcPluginFoundation*>(object) : nullptr;
    if (!m_foundation)
        qWarning() << "KcCanvasWindowBase: no Foundation plug-in, the window has no canvas";
}

void KcCanvasWindowBase::initCanvas(int slideAlpha)
{
    if (!m_foundation)
        return;
    m_canvas = m_foundation->getCanvas();
    if (!m_canvas)
        return;
    m_canvas->initCanvasState(1, 1);
    m_view = m_canvas->getView();
    if (m_view) {
        // Sends the view's events through eventFilter(), which a derived window can override to
        // see presses on the canvas.
        m_view->installEventFilter(this);
        m_view->setWindowFlags(m_view->windowFlags() | Qt::FramelessWindowHint);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_pages = m_canvas->getPages();
    m_switcher = Slatecore::KcSlatecoreFactory::getFrameSwitchModuleController(this);
    if (m_switcher)
        m_switcher->setPluginsController(m_plugins);
    updateSlideColor(slideAlpha);
    m_penMode = true;
    if (IKcCanvasOptions* options = m_canvas->getCanvasOptions())
        options->setCanvasFlags(kCanvasFlags);
}

void KcCanvasWindowBase::updateSlideColor(int alpha)
{
    // Colours the current page's scene only. The brush is white at the given alpha, so 0 lets what
    // lies behind the canvas show through.
    IKcCanvasPage* page = m_canvas ? m_canvas->currentPage() : nullptr;
    auto* scene = page ? qobject_cast<QGraphicsScene*>(page->scene()) : nullptr;
    if (scene)
        scene->setBackgroundBrush(QColor(255, 255, 255, alpha));
}

void KcCanvasWindowBase::initBackWidget()
{
    // With a parent the back widget is a child that fills this window through the layout below.
    // Without one it is a separate top-level window: showing this window does not show it, and the
    // destructor has to delete it.
    m_backWidget = new QWidget(m_parentWidget ? this : nullptr);
    m_backWidget->setObjectName(QLatin1String(kBackName));
    m_backWidget->setFixedSize(m_screen);
    if (!m_parentWidget) {
        m_backWidget->setWindowFlags(Qt::FramelessWindowHint);
        m_backWidget->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_topBar = makeBar(m_backWidget, kTopBarName);
    m_bottomBar = makeBar(m_backWidget, kBottomBarName);
    m_leftBar = makeBar(m_backWidget, kLeftBarName);
    // Shares the bottom bar's object name, so a lookup by that name matches two widgets; bar()
    // tells them apart by edge.
    m_rightBar = makeBar(m_backWidget, kBottomBarName);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_leftBar);
    if (m_view)
        row->addWidget(m_view);
    row->addWidget(m_rightBar);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addLayout(row);
    column->addWidget(m_bottomBar);
    if (m_parentWidget) {
        auto* own = new QVBoxLayout(this);
        own->setContentsMargins(0, 0, 0, 0);
        own->setSpacing(0);
        own->addWidget(m_backWidget);
    }
    // Has to come last, because applyGeometry() uses the four bars without null checks.
    applyGeometry(KcCanvasGeometry::forCanvasSize(m_screen, m_screen));
}

QWidget* KcCanvasWindowBase::bar(Qt::Edge edge) const
{
    switch (edge) {
    case Qt::TopEdge:
        return m_topBar;
    case Qt::BottomEdge:
        return m_bottomBar;
    case Qt::LeftEdge:
        return m_leftBar;
    case Qt::RightEdge:
        return m_rightBar;
    }
    return nullptr;
}

void KcCanvasWindowBase::setToolBar(KcCanvasToolBarBase* toolBar)
{
    // The tool bar must not be null. The constructor's applyGeometry() ran before this, so the bar
    // gets its move area from the next applyGeometry() call. Tool 1 is the pen, in step with
    // m_penMode starting as true.
    m_toolBarBase = toolBar;
    m_toolBarBase->selectTool(1);
}

void KcCanvasWindowBase::setActionManager(IKcActionManager* manager)
{
    // The plug-ins register their actions in m_actionsManager, and the pen, eraser and delete-all
    // actions are then passed on to manager. m_actionsManager is created once and reused on later
    // calls. With a null manager the strokes are still registered, but the method stops before the
    // pen is set up.
    m_actionManager = manager;
    if (!m_actionsManager)
        m_actionsManager = new KcActionsManager(nullptr, nullptr);
    IKcPlugin* strokesPlugin = m_plugins ? m_plugins->getPlugin(QLatin1String(kStrokesPlugin)) : nullptr;
    QObject* strokesObject = strokesPlugin ? strokesPlugin->getPluginObject() : nullptr;
    auto* strokes = strokesObject ? qobject_cast<IKcPluginStrokes*>(strokesObject) : nullptr;
    if (!strokes) {
        qWarning() << "KcCanvasWindowBase: no Strokes plug-in, the canvas has no tools";
        return;
    }
    strokes->registerActions(m_switcher, m_actionsManager);
    if (!manager) {
        qWarning() << "KcCanvasWindowBase: no action manager";
        return;
    }
    if (IKcAction* pen = m_actionsManager->getAction(QLatin1String(kPenAction)))
        manager->addAction(pen);
    if (m_foundation)
        m_foundation->registerActions(m_switcher, m_actionsManager, m_canvas);
    // These are looked up after the Foundation plug-in has registered its actions; an id that is
    // not found is skipped.
    for (const char* id : {kEraserAction, kDeleteAllAction}) {
        if (IKcAction* action = m_actionsManager->getAction(QLatin1String(id)))
            manager->addAction(action);
    }
    IKcAction* pen = m_actionsManager->getAction(QLatin1String(kPenAction));
    if (!pen)
        return;
    pen->setCanvas(m_canvas);
    QObject* object = pen->getObject();
    // The pen gets its canvas and start values before it is triggered. The width follows the
    // window's scale: 3.0 becomes 4.5 at scale 1.5.
    object->setProperty(kFromKey, QLatin1String(kFromApp));
    object->setProperty(kWidthKey, m_scale * kPenStartWidth);
    object->setProperty(kColorKey, kPenStartColor);
    pen->triggerAction();
}

bool KcCanvasWindowBase::triggerToolAction(const char* id)
{
    // toolAction() is pure virtual here, so this must not be reached from the base constructor or
    // destructor.
    IKcAction* action = toolAction(id);
    if (!action)
        return false;
    action->triggerAction();
    return true;
}

void KcCanvasWindowBase::renewToolBarStatus(bool showExit)
{
    if (m_toolBarBase)
        m_toolBarBase->renewToolBarStatus(showExit);
}

void KcCanvasWindowBase::setActiveWindow()
{
    activateWindow();
}

void KcCanvasWindowBase::applyGeometry(const KcCanvasGeometry& geometry)
{
    // Passes one geometry to the bars, the view, the application properties and the tool bar. The
    // offset turns screen points into canvas points: with side 240, a drag to screen x 1000 puts
    // the bar at x 760.
    m_canvasSize = geometry.canvas();
    const int side = geometry.sideBar();
    const int top = geometry.topBar();
    m_leftBar->setFixedSize(side, m_canvasSize.height());
    m_rightBar->setFixedSize(side, m_canvasSize.height());
    m_topBar->setFixedSize(m_canvasSize.width(), top);
    m_bottomBar->setFixedSize(m_canvasSize.width(), top);
    if (m_view) {
        m_view->setFixedSize(m_canvasSize);
        m_view->setGeometry(geometry.canvasRect());
    }
    // These are set on the application, so with several canvas windows the last one to apply its
    // geometry wins.
    qApp->setProperty(kCanvasWidthProperty, m_canvasSize.width());
    qApp->setProperty(kCanvasHeightProperty, m_canvasSize.height());
    if (m_toolBarBase) {
        m_toolBarBase->setMoveArea(m_canvasSize.width(), m_canvasSize.height());
        m_toolBarBase->setMoveOffset(side, top);
    }
}

void KcCanvasWindowBase::placeToolBar()
{
    if (!m_toolBarBase || !m_view)
        return;
    // Coordinates are the view's, since the bar is its child. At scale 1, a 1440 by 1080 view and
    // a 298 by 64 bar give x = 720 - 149 = 571 and y = 1080 - 64 - 6 = 1010.
    m_toolBarBase->move(m_view->width() / 2 - m_toolBarBase->width() / 2,
                        m_canvasSize.height() - m_toolBarBase->height() - int(kToolBarBottomGap * m_scale));
}

void KcCanvasWindowBase::placeBox(QWidget* box, int step)
{
    if (!m_toolBarBase)
        return;
    // The bar's geometry is relative to the canvas, so the left bar's width and the top bar's
    // height are added back. With side 240, top 0, scale 1 and the bar at 571, 1010, a box 180
    // high with step 0 opens at 811, 820.
    const QRect g = m_toolBarBase->geometry();
    box->move(m_leftBar->width() + g.x() + px(step, m_scale),
              m_topBar->height() + g.y() - box->height() - px(kBoxGap, m_scale));
    box->show();
    // The box closes when another window becomes active, so it has to be the active one first.
    box->activateWindow();
}

void KcCanvasWindowBase::initPenBox()
{
    // The action is looked up once, when the box is first opened, so the actions have to be
    // registered by then.
    m_penBox = new KcPenBoxWidget(m_scale, m_boxesTopLevel, this);
    m_penBox->setAction(toolAction(kPenAction));
}

void KcCanvasWindowBase::initEraserBox()
{
    m_eraserBox = new KcEraserBoxWidget(m_scale, m_boxesTopLevel, this);
    m_eraserBox->setAction(toolAction(kDeleteAllAction));
    connect(m_eraserBox, &KcEraserBoxWidget::signalEraserAll, this, [this] { eraseAllChosen(); });
}

void KcCanvasWindowBase::showPenBox()
{
    if (!m_penBox)
        initPenBox();
    placeBox(m_penBox, 0);
}

void KcCanvasWindowBase::showEraserBox()
{
    if (!m_eraserBox)
        initEraserBox();
    placeBox(m_eraserBox, kBoxStep);
}

void KcCanvasWindowBase::hidePenBoxWidget()
{
    if (m_penBox && m_penBox->isVisible())
        m_penBox->hide();
}

void KcCanvasWindowBase::hideEraserBoxWidget()
{
    if (m_eraserBox && m_eraserBox->isVisible())
        m_eraserBox->hide();
}

void KcCanvasWindowBase::hideSaveWidget()
{
    if (m_saveNotice && m_saveNotice->isVisible())
        m_saveNotice->hideNotice();
}

void KcCanvasWindowBase::resetInitData()
{
    // Set along with the pen action, so that the next click on the pen button opens the pen box.
    // placeToolBar() undoes any dragging, and a pen box that was never opened needs no reset.
    m_penMode = true;
    if (m_toolBarBase)
        m_toolBarBase->selectTool(1);
    triggerToolAction(kPenAction);
    placeToolBar();
    if (m_toolBarBase)
        m_toolBarBase->resetButtons();
    if (m_penBox)
        m_penBox->resetPenBox();
    hideEraserBoxWidget();
    hidePenBoxWidget();
    hideSaveWidget();
}

void KcCanvasWindowBase::strokeButtonClicked()
{
    hideEraserBoxWidget();
    hideSaveWidget();
    // The first click after another tool brings the pen back, the next one opens its box. This
    // class never clears m_penMode, so a derived window must do so when it picks another tool;
    // otherwise the click opens the box and leaves that tool on.
    if (!m_penMode) {
        if (m_toolBarBase)
            m_toolBarBase->selectTool(1);
        triggerToolAction(kPenAction);
    } else {
        showPenBox();
    }
    m_penMode = true;
}

void KcCanvasWindowBase::saveAndNotify()
{
    if (!saveCanvasImage())
        return;
    if (!m_saveNotice)
        m_saveNotice = new KcSaveCanvasWidget(m_scale, m_boxesTopLevel, this);
    if (m_toolBarBase) {
        const QRect g = m_toolBarBase->geometry();
        // Centred over the bar: at scale 1, a 220 wide notice over a 298 wide bar starts (298 -
        // 220) / 2 = 39 pixels in from the bar's left edge.
        m_saveNotice->move(m_leftBar->width() + g.x() + (g.width() - m_saveNotice->width()) / 2,
                           m_topBar->height() + g.y() - m_saveNotice->height() - px(kBoxGap, m_scale));
    }
    m_saveNotice->showNotice();
}

void KcCanvasWindowBase::closeBoxesOnPress()
{
    // The box is kept for the next opening, so it must not be set to delete itself on close.
    if (m_penBox && m_penBox->isVisible())
        m_penBox->close();
    if (m_eraserBox && m_eraserBox->isVisible())
        m_eraserBox->close();
}

bool KcCanvasWindowBase::saveCanvasImage()
{
    IKcCanvasPage* page = m_canvas ? m_canvas->currentPage() : nullptr;
    auto* scene = page ? qobject_cast<QGraphicsScene*>(page->scene()) : nullptr;
    if (!scene || !m_view) {
        qWarning() << "KcCanvasWindowBase: no canvas to save";
        return false;
    }
    const QString folder = KcPaths::desktopDir();
    if (!QDir().mkpath(folder)) {
        qWarning() << "KcCanvasWindowBase: cannot make the folder for the canvas picture" << folder;
        return false;
    }
    const int w = m_view->width();
    const int h = m_view->height();
    QImage image(w, h, QImage::Format_ARGB32);
    // Starting from transparent pixels keeps the page's own opacity in the picture: with slide
    // alpha 0, places without strokes stay see-through.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source and target have the same size, so the scene is drawn 1:1 from its origin,
        // whatever the view is scrolled to. The inner block ends the painter before the image is
        // written.
        scene->render(&painter, QRectF(image.rect()), QRectF(0, 0, w, h), Qt::KeepAspectRatio);
    }
    const QString path = freePicturePath(folder);
    // No format is passed, so Qt picks it from the path's suffix.
    if (!image.save(path)) {
        qWarning() << "KcCanvasWindowBase: cannot write the canvas picture" << path;
        return false;
    }
    return true;
}

QString KcCanvasWindowBase::makeMutiDir()
{
    // The folder names come from tr() and so follow the interface language. The path is returned
    // whether or not the folders could be made.
    QString path = KcPaths::desktopDir() + QLatin1Char('/') + tr("ID_TEACHER_CLASSROOM");
    QDir().mkpath(path);
    path += QLatin1Char('/') + tr("ID_WHITE_BORAD") + QLatin1Char('_')
        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QDir().mkpath(path);
    return path;
}

bool KcCanvasWindowBase::eventFilter(QObject* watched, QEvent* event)
{
    // Lets the event through; it is the base step for derived overrides.
    return QWidget::eventFilter(watched, event);
}
