#pragma once

#include "kcengine_global.h"

class IKcEngine;

// The process-wide current engine through which the classroom manager, users, devices and
// sources reach the RTC SDK. Written from the GUI thread only.
// currentEngine: the engine last published; when none was, a KcEngine is made and published.
KCENGINE_EXPORT IKcEngine* currentEngine();
KCENGINE_EXPORT void setCurrentEngine(IKcEngine* engine);
