/*
 * Owns the ordered pages through a plain list, not through QObject parents, and one undo stack
 * whose address goes to each page made here. clear() is therefore what frees the pages, both on a
 * reset and from the destructor.
 */
#include "kccanvaspages.h"

#include "kccanvaspage.h"

KcCanvasPages::KcCanvasPages(QObject* parent)
    : QObject(parent)
{
}

KcCanvasPages::~KcCanvasPages()
{
    clear();
}

KcCanvasPage* KcCanvasPages::pageAt(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void KcCanvasPages::clear()
{
    // The history points at the pages' items; it goes first.
    m_undo.clear();
    qDeleteAll(m_pages);
    m_pages.clear();
}

int KcCanvasPages::count()
{
    return m_pages.size();
}

IKcCanvasPage* KcCanvasPages::page(int index)
{
    return pageAt(index);
}

int KcCanvasPages::indexOf(IKcCanvasPage* page)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (static_cast<IKcCanvasPage*>(m_pages.at(i)) == page)
            return i;
    }
    return -1;
}

IKcCanvasPage* KcCanvasPages::createPage(int index)
{
    auto* page = new KcCanvasPage(&m_undo, m_sceneSize, nullptr);
    // An index equal to the size is a valid append: with 3 pages, 3 and 7 both put the new page
    // last.
    if (index < 0 || index > m_pages.size())
        index = m_pages.size();
    m_pages.insert(index, page);
    return page;
}

QUndoStack* KcCanvasPages::getUndoStack()
{
    return &m_undo;
}
