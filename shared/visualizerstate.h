#pragma once

#include <QMetaType>

// Capture state the booth camera reports to the engine's booth source. Registered under the name
// "VisualizerState" by the booth, so that it crosses threads in queued signals.
enum VisualizerState : int {
    VisualizerFirstFrame = 1, // the first sample after a start was captured
    VisualizerStopped = 2,    // capture stopped
    VisualizerError = 3,      // the camera could not be set up or went away
};

Q_DECLARE_METATYPE(VisualizerState)
