#pragma once

#include <functional>

// Waits until condition holds or timeoutMs passed, running the event loop meanwhile (so the
// caller's own connections and processes go on being served); true when the condition held.
bool kcWaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs = 100);

// Runs the event loop for ms.
void kcPause(int ms);
