#pragma once

#include <QMatrix>
#include <QMetaType>
#include <QRectF>

class QAbstractScrollArea;
class QObject;
class IKcCanvasOptions;
class IKcCanvasPage;
class IKcCanvasPages;

// A whiteboard canvas: a set of pages, one of them shown in the canvas's view.
class IKcCanvas
{
public:
    virtual ~IKcCanvas() = default;
    // Starts the canvas with pageCount pages (at least one), showing the first.
    virtual void initCanvasState(int pageCount, int flags) = 0;
    // The view showing the current page; it has the signal signalCanvasMousePress().
    virtual QAbstractScrollArea* getView() = 0;
    virtual IKcCanvasPages* getPages() = 0;
    virtual IKcCanvasOptions* getCanvasOptions() = 0;
    // The page shown now, or null.
    virtual IKcCanvasPage* currentPage() = 0;
    // Shows to in place of from; false when to is not a page of this canvas.
    virtual bool switchPage(IKcCanvasPage* from, IKcCanvasPage* to) = 0;
    virtual void setCurrentPage(IKcCanvasPage* page, int flags) = 0;
    virtual void setMatrix(const QMatrix& matrix) = 0;
    // Makes rect, grown by margin (a fraction of its size), fill the view; false for an empty rect.
    virtual bool fitToRect(float margin, int flags, QRectF rect) = 0;
    virtual void updateView() = 0;
    virtual QObject* getObject() = 0;
};

// Lets a canvas travel in a QVariant (the modules' "Canvas" property, the actions' "Canvas").
Q_DECLARE_METATYPE(IKcCanvas*)
