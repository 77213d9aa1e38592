/*
 * Leaves roaming by switching to the selection module, clearing the view matrix and fitting the
 * view with a margin chosen by scenario name. It never stores a module handle, so property sets
 * given to this action are only kept until its next trigger.
 */
#include "kcroamingreduceaction.h"

#include "ikccanvas.h"
#include "ikcframescenario.h"
#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

#include <QDebug>

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcRoamingReduceAction::KcRoamingReduceAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcRoamingPropertyAction(RoamingReduce, controller, parent)
{
}

void KcRoamingReduceAction::run(IKcCanvas* canvas)
{
    QJsonObject properties = storedPropertyInfo();
    controller()->switchModule(QLatin1String(StrokeSelect), canvas, properties);
    // The identity matrix drops the zoom and offset left by roaming before a new fit is made.
    canvas->setMatrix(QMatrix());

    // A canvas came from the scenario, so the scenario is there.
    Slatecore::IKcScenario* scenario = *frameScenarioPointer();
    Slatecore::IKcFitHolder* holder = scenario->getFitHolder();
    Slatecore::IKcFitItem* item = holder ? holder->getFitItem() : nullptr;
    const QString name = scenario->getScenarioName();
    float margin = 0.0f;
    // Only these two scenarios are fitted. With another name the method ends here, the tool
    // switched and the matrix reset, and without the warning below.
    if (name == QLatin1String(ScenarioPreparing))
        margin = PreparingFitMargin;
    else if (name == QLatin1String(ScenarioTeaching))
        margin = TeachingFitMargin;
    else
        return;
    if (!item) {
        qWarning() << "KcRoamingReduceAction: the scenario has nothing to fit the view to";
        return;
    }
    canvas->fitToRect(margin, 0, item->fitRect());
    canvas->updateView();
}

} // namespace ControllerAction
