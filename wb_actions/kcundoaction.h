#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

namespace ControllerAction {

// Takes back the last change of its own canvas's pages (never the scenario's canvas).
class KCCONTROLLERACTION_EXPORT KcUndoAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcUndoAction(IKcCanvas* canvas, QObject* parent);

private slots:
    void slotTriggered(bool checked);
};

} // namespace ControllerAction
