/*
 * Gives the brush pen its Qt properties and signals, while KcPenAction stores the values and
 * updates the module.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The brush pen.
class KCCONTROLLERACTION_EXPORT KcBrushStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)

public:
    KcBrushStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;

signals:
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    // KcPenAction finds this signal by its signature text, so a rename silently ends the report.
    void signalStrokePropertyChange(QJsonObject info);

public slots:
    // Ignores an info whose eventid is not a pen event.
    void slotChangePropertyInfo(QJsonObject info);
};

} // namespace ControllerAction
