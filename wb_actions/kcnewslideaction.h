#pragma once

#include "kccontrolleraction_global.h"
#include "kcslideaction.h"

namespace ControllerAction {

// Creates a page at the current page's index and shows it.
class KCCONTROLLERACTION_EXPORT KcNewSlideAction : public KcSlideAction
{
    Q_OBJECT

public:
    KcNewSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
    explicit KcNewSlideAction(QObject* parent = nullptr);

protected:
    bool movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current) override;
};

} // namespace ControllerAction
