#pragma once

#include <QUndoCommand>

class IKcCanvasItem;
class IKcCanvasPage;

// A finished local stroke: undo takes it off its page, redo puts it back.
class KcAddStrokeCommand : public QUndoCommand
{
public:
    KcAddStrokeCommand(IKcCanvasPage* page, IKcCanvasItem* item);
    void undo() override;
    void redo() override;

private:
    IKcCanvasPage* m_page = nullptr;
    IKcCanvasItem* m_item = nullptr;
};
