#pragma once

#include "kcscenariolistener_global.h"

// The library's named class: it holds nothing; the screen is KcScenarioListenerTeach.
class KCSCENARIOLISTENER_EXPORT KcScenarioListener
{
public:
    KcScenarioListener();
    KcScenarioListener(const KcScenarioListener&) = default;
    KcScenarioListener& operator=(const KcScenarioListener&) = default;
};
