#pragma once

#include "ikccanvaspage.h"

#include <QObject>

class QGraphicsScene;
class QUndoStack;

// A page: its scene, the items on it and the items taken off it, which it keeps for undo and
// frees with itself.
class KcCanvasPage : public QObject, public IKcCanvasPage
{
    Q_OBJECT

public:
    // undo is the pages' shared history (not owned); the scene starts at sceneSize.
    KcCanvasPage(QUndoStack* undo, const QSizeF& sceneSize, QObject* parent);
    ~KcCanvasPage() override;

    QGraphicsScene* graphicsScene() const { return m_scene; }
    QUndoStack* undoStack() const { return m_undo; }
    bool contains(IKcCanvasItem* item) const { return m_items.contains(item); }

    void getItems(QList<IKcCanvasItem*>& out) override;
    void addItem(IKcCanvasItem* item, int flags) override;
    void removeItems(QList<IKcCanvasItem*> items) override;
    QObject* scene() override;
    void getPageJson(QJsonObject& out) override;
    void executeCommand(const QString& command) override;

private:
    QGraphicsScene* m_scene = nullptr;
    QUndoStack* m_undo = nullptr;
    QList<IKcCanvasItem*> m_items;
    QList<IKcCanvasItem*> m_removed;
};
