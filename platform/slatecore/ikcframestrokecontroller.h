#pragma once

#include <QVariantMap>

class IKcCanvas;

// The frame's text tool controller; it keeps what it is given.
class IKcFrameStrokeController
{
public:
    virtual ~IKcFrameStrokeController() = default;
    virtual void setCanvas(IKcCanvas* canvas) = 0;
    virtual void applyProperties(QVariantMap properties) = 0;
};
