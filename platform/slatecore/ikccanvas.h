#pragma once

class IKcCanvasPage;

// A whiteboard canvas: a set of pages, one of them shown.
class IKcCanvas
{
public:
    virtual ~IKcCanvas() = default;
    // The page shown now, or null.
    virtual IKcCanvasPage* currentPage() = 0;
};
