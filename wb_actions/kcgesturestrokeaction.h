#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The gesture tool; its module gets the whole object it was last handed.
class KCCONTROLLERACTION_EXPORT KcGestureStrokeAction : public KcPenAction
{
    Q_OBJECT

public:
    KcGestureStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
};

} // namespace ControllerAction
