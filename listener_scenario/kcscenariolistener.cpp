/*
 * Supplies the out-of-line default constructor of an otherwise empty exported class.
 */
#include "kcscenariolistener.h"

KcScenarioListener::KcScenarioListener() = default;
