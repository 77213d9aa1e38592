#pragma once

#include <QList>
#include <QUndoCommand>

class IKcCanvasItem;
class IKcCanvasPage;

// A local erase: redo takes the items off their page, undo puts them back.
class KcEraseItemsCommand : public QUndoCommand
{
public:
    KcEraseItemsCommand(IKcCanvasPage* page, const QList<IKcCanvasItem*>& items);
    void undo() override;
    void redo() override;

private:
    IKcCanvasPage* m_page = nullptr;
    QList<IKcCanvasItem*> m_items;
};
