/*
 * Shows one page of a whiteboard at a time by putting that page's scene into the view. A page
 * handed in from outside passes ownPage(), which looks it up in m_pages and so turns away null and
 * pages of other canvases. The view sits in a QPointer because a window may adopt and delete it,
 * so code that uses it after construction checks it first.
 */
#include "kccanvas.h"

#include "kccanvaspage.h"
#include "kccanvaspages.h"
#include "kccanvasview.h"
#include "kcslatecoreconstants.h"

#include <QDebug>
#include <QGraphicsScene>

KcCanvas::KcCanvas(QObject* parent)
    : QObject(parent)
    , m_view(new KcCanvasView(this))
    , m_pages(new KcCanvasPages(this))
{
    m_pages->setSceneSize(m_view->viewport()->size());
}

KcCanvas::~KcCanvas()
{
    // The view may have been put into a window; it goes only if nobody took it.
    if (!m_view)
        return;
    // A view adopted by a window outlives the canvas, so it must let go of the canvas pointer and
    // of the scene, which dies with its page.
    m_view->detachCanvas();
    m_view->setScene(nullptr);
    if (!m_view->parent())
        delete m_view;
}

void KcCanvas::viewResized(const QSize& size)
{
    const QSizeF sceneSize(size);
    m_pages->setSceneSize(sceneSize);
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->pageAt(i)->graphicsScene()->setSceneRect(QRectF(QPointF(0, 0), sceneSize));
}

void KcCanvas::initCanvasState(int pageCount, int flags)
{
    Q_UNUSED(flags)
    m_current = nullptr;
    // The page and its scene are let go before clear() deletes them.
    if (m_view)
        m_view->setScene(nullptr);
    m_pages->clear();
    // A count of 0 or less still makes one page, so page(0) below exists.
    for (int i = 0; i < qMax(1, pageCount); ++i)
        m_pages->createPage(i);
    setCurrentPage(m_pages->page(0), 0);
}

QAbstractScrollArea* KcCanvas::getView()
{
    return m_view;
}

IKcCanvasPages* KcCanvas::getPages()
{
    return m_pages;
}

IKcCanvasOptions* KcCanvas::getCanvasOptions()
{
    return this;
}

IKcCanvasPage* KcCanvas::currentPage()
{
    return m_current;
}

bool KcCanvas::switchPage(IKcCanvasPage* from, IKcCanvasPage* to)
{
    Q_UNUSED(from)
    if (!ownPage(to)) {
        qWarning() << "KcCanvas: switch to a page of another canvas ignored";
        return false;
    }
    setCurrentPage(to, 0);
    return true;
}

void KcCanvas::setCurrentPage(IKcCanvasPage* page, int flags)
{
    Q_UNUSED(flags)
    KcCanvasPage* own = ownPage(page);
    if (!own) {
        qWarning() << "KcCanvas: page not of this canvas ignored";
        return;
    }
    m_current = own;
    if (m_view)
        m_view->setScene(own->graphicsScene());
}

void KcCanvas::setMatrix(const QMatrix& matrix)
{
    if (m_view)
        m_view->setTransform(QTransform(matrix));
}

bool KcCanvas::fitToRect(float margin, int flags, QRectF rect)
{
    Q_UNUSED(flags)
    if (!m_view || rect.isEmpty())
        return false;
    // The margin is added on each side: 0.25 of a rect 200 wide gives dx 50 and a fitted width of
    // 300.
    const qreal dx = rect.width() * margin;
    const qreal dy = rect.height() * margin;
    m_view->fitInView(rect.adjusted(-dx, -dy, dx, dy), Qt::KeepAspectRatio);
    return true;
}

void KcCanvas::updateView()
{
    if (m_view)
        m_view->viewport()->update();
}

QObject* KcCanvas::getObject()
{
    return this;
}

void KcCanvas::setCanvasFlags(int flags)
{
    m_flags = flags;
    if (m_view)
        m_view->setRenderHint(QPainter::Antialiasing, flags & KcSlatecoreConstants::CanvasFlagAntialiasing);
}

int KcCanvas::canvasFlags()
{
    return m_flags;
}

KcCanvasPage* KcCanvas::ownPage(IKcCanvasPage* page) const
{
    // Only pointers are compared, so page is not dereferenced before it is known to be one of
    // ours.
    const int index = m_pages->indexOf(page);
    return index >= 0 ? m_pages->pageAt(index) : nullptr;
}
