#pragma once

#include <functional>

// Runs the event loop until done() holds or timeoutMs pass; false on the deadline. A timer wakes
// the loop every tickMs for a condition that changed without an event.
bool kcSpinUntil(const std::function<bool()>& done, int timeoutMs, int tickMs);
