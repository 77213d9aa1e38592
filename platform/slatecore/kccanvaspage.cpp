/*
 * Keeps a page's items in two lists, m_items for those shown in the scene and m_removed for those
 * taken off it. addItem() and removeItems() move an item between the lists, so undo and redo can
 * bring back the same object, and the destructor frees both lists. The scene itself works with the
 * QGraphicsItem found through an item's getObject().
 */
#include "kccanvaspage.h"

#include "ikccanvasitem.h"
#include "kcslatecoreconstants.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsScene>

namespace {
QGraphicsItem* graphicsItemOf(IKcCanvasItem* item)
{
    return item ? qobject_cast<QGraphicsItem*>(item->getObject()) : nullptr;
}
} // namespace

KcCanvasPage::KcCanvasPage(QUndoStack* undo, const QSizeF& sceneSize, QObject* parent)
    : QObject(parent)
    , m_scene(new QGraphicsScene(QRectF(QPointF(0, 0), sceneSize), this))
    , m_undo(undo)
{
}

KcCanvasPage::~KcCanvasPage()
{
    // The scene would free the items shown on it; every item is freed here exactly once instead.
    for (IKcCanvasItem* item : qAsConst(m_items)) {
        if (QGraphicsItem* g = graphicsItemOf(item))
            m_scene->removeItem(g);
    }
    qDeleteAll(m_items);
    qDeleteAll(m_removed);
}

void KcCanvasPage::getItems(QList<IKcCanvasItem*>& out)
{
    out = m_items;
}

void KcCanvasPage::addItem(IKcCanvasItem* item, int flags)
{
    Q_UNUSED(flags)
    QGraphicsItem* g = graphicsItemOf(item);
    if (!g) {
        qWarning() << "KcCanvasPage: item without a graphics item not added";
        return;
    }
    // A repeated add changes nothing; a second entry in m_items would make the destructor free the
    // item twice.
    if (m_items.contains(item))
        return;
    // An item that comes back must leave m_removed, or both lists would free it.
    m_removed.removeOne(item);
    if (g->scene() != m_scene)
        m_scene->addItem(g);
    m_items.append(item);
}

void KcCanvasPage::removeItems(QList<IKcCanvasItem*> items)
{
    for (IKcCanvasItem* item : qAsConst(items)) {
        // Items that are not on the page are skipped, so m_removed takes in only what m_items gave
        // up.
        if (!m_items.removeOne(item))
            continue;
        if (QGraphicsItem* g = graphicsItemOf(item))
            m_scene->removeItem(g);
        m_removed.append(item);
    }
}

QObject* KcCanvasPage::scene()
{
    return m_scene;
}

void KcCanvasPage::getPageJson(QJsonObject& out)
{
    out[QStringLiteral("Background")] = m_scene->backgroundBrush().color().name(QColor::HexArgb);
    out[QStringLiteral("Width")] = m_scene->sceneRect().width();
    out[QStringLiteral("Height")] = m_scene->sceneRect().height();
    out[QStringLiteral("ItemCount")] = m_items.size();
}

void KcCanvasPage::executeCommand(const QString& command)
{
    if (command == QLatin1String(KcSlatecoreConstants::CommandDeleteAll)) {
        // The list is passed by value, so the loop runs over a copy while m_items shrinks.
        removeItems(m_items);
        return;
    }
    qWarning() << "KcCanvasPage: unknown command" << command;
}
