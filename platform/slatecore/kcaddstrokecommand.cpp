/*
 * Moves a stroke off and onto its page; QUndoStack::push() runs redo() at once.
 */
#include "kcaddstrokecommand.h"

#include "ikccanvaspage.h"

KcAddStrokeCommand::KcAddStrokeCommand(IKcCanvasPage* page, IKcCanvasItem* item)
    : m_page(page)
    , m_item(item)
{
}

void KcAddStrokeCommand::undo()
{
    m_page->removeItems({m_item});
}

void KcAddStrokeCommand::redo()
{
    m_page->addItem(m_item, 1);
}
