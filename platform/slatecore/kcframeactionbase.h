#pragma once

// The framework's action base as this library builds it. A file that already saw the framework's
// own class cannot include this one (the compiler then finds no SlatecoreBase class).
#ifndef KC_ACTION_BASE_NAMESPACE
#define KC_ACTION_BASE_NAMESPACE SlatecoreBase
#endif
#include "../../scenario_framework/kcbasecustomaction.h"

namespace Slatecore {

class IKcScenario;

// The frame's action base: the framework's action base built again in a namespace of its own,
// with the frame's scenario and the frame's interface id for IKcAction.
class KcBaseCustomAction : public SlatecoreBase::KcBaseCustomAction
{
public:
    explicit KcBaseCustomAction(QObject* parent);

    using SlatecoreBase::KcBaseCustomAction::setScenario;
    // Keeps the address of the caller's pointer, so the action sees whatever it designates later.
    void setScenario(Slatecore::IKcScenario*& scenario);
    // Answers "com.zqt.deVidarIdoru.IKcAction/1.0" with the IKcAction interface.
    void* qt_metacast(const char* className) override;

protected:
    Slatecore::IKcScenario** frameScenarioPointer() const { return m_frameScenario; }
    // The own canvas, else the frame scenario's current canvas, else null.
    IKcCanvas* resolveCanvas() const;

private:
    Slatecore::IKcScenario** m_frameScenario = nullptr;
};

} // namespace Slatecore
