#pragma once

#include <QRectF>
#include <QString>

class IKcCanvas;

namespace Slatecore {

// The rectangle a view is fitted to.
class IKcFitItem
{
public:
    virtual ~IKcFitItem() = default;
    virtual QRectF fitRect() = 0;
};

// Holds the item a view is fitted to.
class IKcFitHolder
{
public:
    virtual ~IKcFitHolder() = default;
    virtual IKcFitItem* getFitItem() = 0;
};

// The whiteboard frame's scenario: the canvas its actions work on and how its view is fitted.
class IKcScenario
{
public:
    virtual ~IKcScenario() = default;
    virtual IKcCanvas* getCurrentCanvas() = 0;
    virtual QString getScenarioName() = 0;
    virtual IKcFitHolder* getFitHolder() = 0;
};

} // namespace Slatecore
