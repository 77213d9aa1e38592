/*
 * Page and items are held as bare pointers, so both must outlive this command; pushing it runs
 * redo() first.
 */
#include "kceraseitemscommand.h"

#include "ikccanvaspage.h"

KcEraseItemsCommand::KcEraseItemsCommand(IKcCanvasPage* page, const QList<IKcCanvasItem*>& items)
    : m_page(page)
    , m_items(items)
{
}

void KcEraseItemsCommand::undo()
{
    for (IKcCanvasItem* item : qAsConst(m_items))
        m_page->addItem(item, 1);
}

void KcEraseItemsCommand::redo()
{
    m_page->removeItems(m_items);
}
