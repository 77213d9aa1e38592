#pragma once

#include "ikccanvas.h"
#include "ikccanvasoptions.h"

#include <QObject>
#include <QPointer>

class KcCanvasPage;
class KcCanvasPages;
class KcCanvasTool;
class KcCanvasView;

// The canvas of the Foundation plug-in: pages shown one at a time in a view, and the tool that
// the view's pointer drives.
class KcCanvas : public QObject, public IKcCanvas, public IKcCanvasOptions
{
    Q_OBJECT

public:
    explicit KcCanvas(QObject* parent);
    ~KcCanvas() override;

    KcCanvasPage* currentCanvasPage() const { return m_current; }
    KcCanvasTool* activeTool() const { return m_activeTool; }
    // tool is not owned; null leaves the pointer without effect.
    void setActiveTool(KcCanvasTool* tool) { m_activeTool = tool; }
    // The view tells its new size: every page's scene follows it.
    void viewResized(const QSize& size);

    void initCanvasState(int pageCount, int flags) override;
    QAbstractScrollArea* getView() override;
    IKcCanvasPages* getPages() override;
    IKcCanvasOptions* getCanvasOptions() override;
    IKcCanvasPage* currentPage() override;
    bool switchPage(IKcCanvasPage* from, IKcCanvasPage* to) override;
    void setCurrentPage(IKcCanvasPage* page, int flags) override;
    void setMatrix(const QMatrix& matrix) override;
    bool fitToRect(float margin, int flags, QRectF rect) override;
    void updateView() override;
    QObject* getObject() override;

    void setCanvasFlags(int flags) override;
    int canvasFlags() override;

private:
    KcCanvasPage* ownPage(IKcCanvasPage* page) const;

    QPointer<KcCanvasView> m_view;
    KcCanvasPages* m_pages = nullptr;
    KcCanvasPage* m_current = nullptr;
    KcCanvasTool* m_activeTool = nullptr;
    int m_flags = 0;
};
