#pragma once

#include "touchport_global.h"

// The library's exported class; it carries no state.
class TOUCHPORT_EXPORT TouchPort
{
public:
    TouchPort();
};
