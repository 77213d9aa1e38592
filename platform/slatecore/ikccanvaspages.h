#pragma once

class QUndoStack;
class IKcCanvasPage;

// The ordered pages of one canvas and their shared undo history.
class IKcCanvasPages
{
public:
    virtual ~IKcCanvasPages() = default;
    virtual int count() = 0;
    // The page at index, or null.
    virtual IKcCanvasPage* page(int index) = 0;
    // The index of page, or -1.
    virtual int indexOf(IKcCanvasPage* page) = 0;
    // A new empty page inserted at index (appended when index is out of range).
    virtual IKcCanvasPage* createPage(int index) = 0;
    virtual QUndoStack* getUndoStack() = 0;
};
