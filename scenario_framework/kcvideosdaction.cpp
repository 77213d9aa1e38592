/*
 * Passes the parent to the parameter-keeping base and stores the manager.
 */
#include "kcvideosdaction.h"

KcVideoSDAction::KcVideoSDAction(IKcScenarioManager* manager, QObject* parent)
    : KcParameterOnlyAction(parent)
    , m_scenarioManager(manager)
{
}

KcVideoSDAction::~KcVideoSDAction() = default;
