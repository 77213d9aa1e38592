#pragma once

#include "kcscenariospeaker_global.h"
#include "networkquality.h"

#include <QString>

// Picks the signal-level picture for a network quality: the tiles grade by the receiving
// quality, the second-screen wall by the mean of sending and receiving quality.
class KCSCENARIOSPEAKER_EXPORT KcQualityIcon
{
public:
    // Level 0..6 as the RTC SDK grades it; any value outside that range shows the middle picture.
    static QString forLevel(int level);
    static QString forReceiving(const NetworkQuality& quality);
    // Integer mean, truncated toward zero.
    static QString forMean(const NetworkQuality& quality);
};
