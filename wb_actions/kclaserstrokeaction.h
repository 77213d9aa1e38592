#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The laser pointer; its blink time is a whole number of seconds shown as a double.
class KCCONTROLLERACTION_EXPORT KcLaserStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(double BlinkTime READ blinkTime WRITE setBlinkTime)

public:
    KcLaserStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::blinkTime;
    using KcPenAction::setBlinkTime;

signals:
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangBlinkTime(int nBlinkTime);
};

} // namespace ControllerAction
