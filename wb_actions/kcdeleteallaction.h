#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

namespace ControllerAction {

// Takes every item off the current page of its own canvas (never the scenario's).
class KCCONTROLLERACTION_EXPORT KcDeleteAllAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcDeleteAllAction(IKcCanvas* canvas, QObject* parent);

private slots:
    void slotTriggered(bool checked);
};

} // namespace ControllerAction
