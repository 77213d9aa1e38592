/*
 * Adds a second scenario source and one more interface name to the framework's action base.
 */
#include "kcframeactionbase.h"

#include "ikcframescenario.h"

#include <cstring>

namespace {
constexpr const char* FrameActionIid = "com.zqt.deVidarIdoru.IKcAction/1.0";
}

namespace Slatecore {

KcBaseCustomAction::KcBaseCustomAction(QObject* parent)
    : SlatecoreBase::KcBaseCustomAction(parent)
{
}

void KcBaseCustomAction::setScenario(Slatecore::IKcScenario*& scenario)
{
    // The caller's pointer variable itself must outlive this action.
    m_frameScenario = &scenario;
}

void* KcBaseCustomAction::qt_metacast(const char* className)
{
    // The cast moves the address to the IKcAction part, since the receiver takes the void pointer
    // as exactly that type.
    if (className && std::strcmp(className, FrameActionIid) == 0)
        return static_cast<IKcAction*>(this);
    return SlatecoreBase::KcBaseCustomAction::qt_metacast(className);
}

IKcCanvas* KcBaseCustomAction::resolveCanvas() const
{
    if (IKcCanvas* own = canvas())
        return own;
    if (m_frameScenario && *m_frameScenario)
        return (*m_frameScenario)->getCurrentCanvas();
    return nullptr;
}

} // namespace Slatecore
