/*
 * Gives the highlighter its Qt properties and signals, while KcPenAction stores the values and
 * updates the module.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The highlighter pen, drawn with an opacity.
class KCCONTROLLERACTION_EXPORT KcFluorescentStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)

public:
    KcFluorescentStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::opacity;
    using KcPenAction::setOpacity;

signals:
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    // Carries the value passed to setOpacity, after the module update.
    void signalStrokeChangOpacity(double opacity);
    // Found by its signature text in KcPenAction, which skips the report if no such signal exists.
    void signalStrokePropertyChange(QJsonObject info);
};

} // namespace ControllerAction
