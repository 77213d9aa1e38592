#pragma once

#include <QJsonObject>

class KcProbeClient;

// The speaker's side panel (its tiles and their buttons) hides itself after a while and comes back
// with a press on the bar it leaves at the screen's edge, as a teacher would bring it back.
namespace KcSpeakerPanel {
// A probe "click" on a widget of the panel ("window" is set here); true when the probe pressed it.
bool click(const KcProbeClient& probe, QJsonObject request);
}
