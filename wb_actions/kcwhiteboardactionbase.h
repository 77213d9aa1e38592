#pragma once

// The framework's action base as this library builds it, in a namespace of its own so that it
// never replaces the framework's or the frame's class of the same name in one process.
#ifndef KC_ACTION_BASE_NAMESPACE
#define KC_ACTION_BASE_NAMESPACE ControllerActionBase
#endif
#include "../scenario_framework/kcbasecustomaction.h"
#include "kccontrolleraction_global.h"

#include <QIcon>

namespace Slatecore {
class IKcScenario;
}

namespace ControllerAction {

// The whiteboard actions' base: the framework's action base with the frame's scenario, the
// whiteboard interface id for IKcAction, text and icon constructors and the routing report.
class KCCONTROLLERACTION_EXPORT KcBaseCustomAction : public ControllerActionBase::KcBaseCustomAction
{
public:
    explicit KcBaseCustomAction(QObject* parent);
    KcBaseCustomAction(const QString& text, QObject* parent);
    KcBaseCustomAction(const QIcon& icon, const QString& text, QObject* parent);

    using ControllerActionBase::KcBaseCustomAction::setScenario;
    // Keeps the address of the caller's pointer, so the action sees whatever it designates later.
    void setScenario(Slatecore::IKcScenario*& scenario);
    // Sets "scenario", "eventid" and "from" of info from the routing members, keeping its other keys.
    void getBaseActionInfo(QJsonObject& info);
    // Answers "com.zqt.deVidarIdoru.IKcAction/1.0" with the IKcAction interface.
    void* qt_metacast(const char* className) override;

protected:
    // The frame scenario's current canvas, or null.
    IKcCanvas* scenarioCanvas() const;
    // The own canvas, else the frame scenario's current canvas, else null.
    IKcCanvas* ownOrScenarioCanvas() const;
    // PropertyInfo as stored, whatever a derived propertyInfo() reports.
    QJsonObject storedPropertyInfo();
    // Hands {"scenario", "pentype"} to the bound statistics action and triggers it.
    void reportStatistics();
    Slatecore::IKcScenario** frameScenarioPointer() const { return m_frameScenario; }

private:
    Slatecore::IKcScenario** m_frameScenario = nullptr;
};

} // namespace ControllerAction
