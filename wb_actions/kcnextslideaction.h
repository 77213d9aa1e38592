#pragma once

#include "kccontrolleraction_global.h"
#include "kcslideaction.h"

namespace ControllerAction {

// Shows the page after the current one; nothing on the last page.
class KCCONTROLLERACTION_EXPORT KcNextSlideAction : public KcSlideAction
{
    Q_OBJECT

public:
    KcNextSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
    explicit KcNextSlideAction(QObject* parent = nullptr);

protected:
    bool movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current) override;
};

} // namespace ControllerAction
