#pragma once

#include <QList>

class IKcCanvasItem;

// One page of a whiteboard canvas and the items drawn on it.
class IKcCanvasPage
{
public:
    virtual ~IKcCanvasPage() = default;
    // Fills out with the page's items (not handed over: the page keeps them).
    virtual void getItems(QList<IKcCanvasItem*>& out) = 0;
};
