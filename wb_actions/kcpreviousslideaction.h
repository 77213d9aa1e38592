#pragma once

#include "kccontrolleraction_global.h"
#include "kcslideaction.h"

namespace ControllerAction {

// Shows the page before the current one; nothing on the first page.
class KCCONTROLLERACTION_EXPORT KcPreviousSlideAction : public KcSlideAction
{
    Q_OBJECT

public:
    KcPreviousSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
    explicit KcPreviousSlideAction(QObject* parent = nullptr);

protected:
    bool movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current) override;
};

} // namespace ControllerAction
