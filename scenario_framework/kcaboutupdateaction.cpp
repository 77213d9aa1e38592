/*
 * Passes the parent to the base and stores the manager without owning it.
 */
#include "kcaboutupdateaction.h"

KcAboutUpdateAction::KcAboutUpdateAction(IKcScenarioManager* manager, QObject* parent)
    : KcParameterOnlyAction(parent)
    , m_scenarioManager(manager)
{
}

KcAboutUpdateAction::~KcAboutUpdateAction() = default;
