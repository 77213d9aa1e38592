/*
 * Gives the shape pen its Qt properties and signals, including a recognition time, while
 * KcPenAction stores the values and updates the module.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The pen whose freehand strokes are recognised as shapes.
class KCCONTROLLERACTION_EXPORT KcGeometryFreehandAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString DashStyle READ dashStyle WRITE setDashStyle)
    Q_PROPERTY(int RecognitionTime READ recognitionTime WRITE setRecognitionTime)

public:
    KcGeometryFreehandAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::dashStyle;
    using KcPenAction::setDashStyle;
    using KcPenAction::recognitionTime;
    using KcPenAction::setRecognitionTime;

signals:
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangDashStyle(QString style);
    // Carries the same int that setRecognitionTime stored; the type must match because the signal
    // is invoked through the meta-object.
    void signalStrokeChangRecognitionTime(int nTime);
    // Reports the complete property object, after the module has been updated.
    void signalStrokePropertyChange(QJsonObject info);

public slots:
    // Reacts only to the two pen setting events.
    void slotChangePropertyInfo(QJsonObject info);
};

} // namespace ControllerAction
