/*
 * Exposes width, colour and resource of the generic pen as the stamp pen's properties. It declares
 * no slotChangePropertyInfo, in line with PenEventVariant::None in its row.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The pen that places a stamp picture.
class KCCONTROLLERACTION_EXPORT KcStampStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString Resource READ resource WRITE setResource)

public:
    // The values start from the Stamp row: width 30, black and the stamp file.
    KcStampStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::color;
    using KcPenAction::setColor;
    using KcPenAction::resource;
    using KcPenAction::setResource;

signals:
    // Renaming one of these three means changing its signature string in the pen table too.
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangColor(QColor color);
    void signalStrokeChangResource(QString resource);
    void signalStrokePropertyChange(QJsonObject info);
};

} // namespace ControllerAction
