/*
 * Compiles the marker class's defaulted constructor into the library.
 */
#include "kcscenarioactions.h"

KcScenarioActions::KcScenarioActions() = default;
