#pragma once

#include "kcscenarioactions_global.h"

// The library's exported marker class; it holds nothing.
class KCSCENARIOACTIONS_EXPORT KcScenarioActions
{
public:
    KcScenarioActions();
};
