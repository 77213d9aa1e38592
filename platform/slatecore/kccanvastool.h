#pragma once

#include <QPointF>

// A tool module as the canvas view drives it: pointer positions in scene (canvas) coordinates.
class KcCanvasTool
{
public:
    virtual ~KcCanvasTool() = default;
    virtual void toolPress(const QPointF& point) = 0;
    virtual void toolMove(const QPointF& point) = 0;
    virtual void toolRelease(const QPointF& point) = 0;
};
