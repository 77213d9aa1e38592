/*
 * Gives the chalk pen its Qt properties and signals, while KcPenAction stores the values and
 * updates the module.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The chalk pen; pen events never change its colour or width.
class KCCONTROLLERACTION_EXPORT KcChalkStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString DashStyle READ dashStyle WRITE setDashStyle)

public:
    KcChalkStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::dashStyle;
    using KcPenAction::setDashStyle;

signals:
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangDashStyle(QString style);
    // Sent after a property set as a whole; KcPenAction looks it up by signature text, so name and
    // parameter type must stay.
    void signalStrokePropertyChange(QJsonObject info);

public slots:
    // Takes pen events only; other event ids leave the settings unchanged.
    void slotChangePropertyInfo(QJsonObject info);
};

} // namespace ControllerAction
