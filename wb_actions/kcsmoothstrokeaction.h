/*
 * Gives the generic pen the public face of the smooth pen. The using declarations open just the
 * protected accessors that fit its values, and the properties are built on them.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The smooth pen; without a canvas of its own or a scenario's it still switches its module.
class KCCONTROLLERACTION_EXPORT KcSmoothStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString DashStyle READ dashStyle WRITE setDashStyle)

public:
    KcSmoothStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::dashStyle;
    using KcPenAction::setDashStyle;

signals:
    // The first three signals must keep the exact names and argument types listed in the pen
    // table, since the setters' change signals are named there as text.
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangDashStyle(QString style);
    void signalStrokePropertyChange(QJsonObject info);

public slots:
    void slotChangePropertyInfo(QJsonObject info);
};

} // namespace ControllerAction
