#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class QObject;
class IKcCanvasItem;

// One page of a whiteboard canvas and the items drawn on it.
class IKcCanvasPage
{
public:
    virtual ~IKcCanvasPage() = default;
    // Fills out with the page's items (not handed over: the page keeps them).
    virtual void getItems(QList<IKcCanvasItem*>& out) = 0;
    // The page takes the item over and shows it; flags are kept for the caller's convention.
    virtual void addItem(IKcCanvasItem* item, int flags) = 0;
    // Takes the items off the page and its scene; the page still owns them (undo may bring them back).
    virtual void removeItems(QList<IKcCanvasItem*> items) = 0;
    // The page's QGraphicsScene.
    virtual QObject* scene() = 0;
    virtual void getPageJson(QJsonObject& out) = 0;
    // "ID_ITEM_DELETE_ALL" takes every item off the page; other commands are logged and ignored.
    virtual void executeCommand(const QString& command) = 0;
};
