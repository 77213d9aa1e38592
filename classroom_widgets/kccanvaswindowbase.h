#pragma once

#include "kccanvasgeometry.h"
#include "kcfacet_global.h"

#include <QSize>
#include <QString>
#include <QWidget>

class IKcAction;
class IKcActionManager;
class IKcCanvas;
class IKcCanvasPages;
class IKcFramePluginsController;
class IKcPluginFoundation;
class IKcSwitchModuleController;
class KcActionsManager;
class KcCanvasToolBarBase;
class KcEraserBoxWidget;
class KcPenBoxWidget;
class KcSaveCanvasWidget;
class QAbstractScrollArea;

// What the shared whiteboard and the booth canvas have in common: the whiteboard frame with its
// plug-ins and canvas, the letterbox bars around the canvas, the pen and eraser boxes above the
// tool bar, the pen and eraser tools, and saving the canvas as a picture on the desktop.
class KCFACET_EXPORT KcCanvasWindowBase : public QWidget
{
    Q_OBJECT

public:
    // Registers the frame's pen and erase actions with manager and picks the pen.
    void setActionManager(IKcActionManager* manager);
    void renewToolBarStatus(bool showExit);
    void setActiveWindow();
    // Back to the pen, tool bar and pen box as at the start, boxes and notice hidden.
    void resetInitData();

    IKcCanvas* canvas() const { return m_canvas; }
    QAbstractScrollArea* canvasView() const { return m_view; }
    IKcFramePluginsController* pluginsController() const { return m_plugins; }
    KcActionsManager* actionsManager() const { return m_actionsManager; }
    QWidget* backWidget() const { return m_backWidget; }
    QWidget* bar(Qt::Edge edge) const;
    KcPenBoxWidget* penBox() const { return m_penBox; }
    KcEraserBoxWidget* eraserBox() const { return m_eraserBox; }
    KcSaveCanvasWidget* saveNotice() const { return m_saveNotice; }
    QSize canvasSize() const { return m_canvasSize; }
    bool isPenMode() const { return m_penMode; }
    // Writes the canvas as a PNG on the desktop; false (with a log line) when it was not written.
    bool saveCanvasImage();

protected:
    // slideAlpha: the page's background opacity (230 for the whiteboard, 0 over the booth picture).
    KcCanvasWindowBase(double scale, int slideAlpha, QWidget* parent);
    ~KcCanvasWindowBase() override;

    // Takes the tool bar (a child of the canvas view) that the derived window made.
    void setToolBar(KcCanvasToolBarBase* toolBar);
    // Where later tool lookups go: the whiteboard's own registry or the handed-in manager.
    virtual IKcAction* toolAction(const char* id) = 0;
    bool triggerToolAction(const char* id);

    // Sizes the bars and the canvas, writes the canvas size properties and places the tool bar.
    void applyGeometry(const KcCanvasGeometry& geometry);
    void placeToolBar();
    // Opens the box above the tool bar, step design pixels further right than the pen box.
    void placeBox(QWidget* box, int step);
    void showPenBox();
    void showEraserBox();
    void hidePenBoxWidget();
    void hideEraserBoxWidget();
    void hideSaveWidget();
    // The pen button: back to the pen, or the pen box when the pen is already on.
    void strokeButtonClicked();
    // Saves and, when the picture was written, shows the notice above the tool bar.
    void saveAndNotify();
    // A press on the canvas closes the pen and eraser boxes.
    void closeBoxesOnPress();
    QString makeMutiDir();

    bool eventFilter(QObject* watched, QEvent* event) override;

    double m_scale;
    IKcFramePluginsController* m_plugins = nullptr;
    IKcPluginFoundation* m_foundation = nullptr;
    IKcCanvas* m_canvas = nullptr;
    QAbstractScrollArea* m_view = nullptr;
    IKcCanvasPages* m_pages = nullptr;
    IKcSwitchModuleController* m_switcher = nullptr;
    QString m_emptyText;
    IKcActionManager* m_actionManager = nullptr;
    KcPenBoxWidget* m_penBox = nullptr;
    KcEraserBoxWidget* m_eraserBox = nullptr;
    KcSaveCanvasWidget* m_saveNotice = nullptr;
    QWidget* m_backWidget = nullptr;
    QWidget* m_topBar = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_leftBar = nullptr;
    QWidget* m_rightBar = nullptr;
    QWidget* m_parentWidget = nullptr;
    KcActionsManager* m_actionsManager = nullptr;
    QSize m_screen;
    QSize m_canvasSize;
    bool m_penMode = true;
    bool m_boxesTopLevel = false; // the boxes and the notice are tool windows of their own

private:
    void initPlugins();
    void initCanvas(int slideAlpha);
    void initBackWidget();
    void updateSlideColor(int alpha);
    void initPenBox();
    void initEraserBox();
    virtual void eraseAllChosen() = 0;

    KcCanvasToolBarBase* m_toolBarBase = nullptr;
};
