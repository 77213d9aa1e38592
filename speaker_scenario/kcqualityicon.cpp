/*
 * Maps a quality level to the path of a signal picture; forReceiving and forMean choose the level
 * and leave the mapping to forLevel.
 */
#include "kcqualityicon.h"

namespace {
constexpr char kSignal0[] = "imageDir:/ID_LISTENER_SIGNAL_0.png";
constexpr char kSignal1[] = "imageDir:/ID_LISTENER_SIGNAL_1.png";
constexpr char kSignal2[] = "imageDir:/ID_LISTENER_SIGNAL_2.png";
constexpr char kSignal3[] = "imageDir:/ID_LISTENER_SIGNAL_3.png";
constexpr char kSignal4[] = "imageDir:/ID_LISTENER_SIGNAL_4.png";
} // namespace

QString KcQualityIcon::forLevel(int level)
{
    // The picture number falls as the level rises: 0 and 1 give kSignal4, 6 gives kSignal0.
    switch (level) {
    case 0:
    case 1:
        return QString::fromLatin1(kSignal4);
    case 2:
    case 3:
        return QString::fromLatin1(kSignal3);
    case 4:
        return QString::fromLatin1(kSignal2);
    case 5:
        return QString::fromLatin1(kSignal1);
    case 6:
        return QString::fromLatin1(kSignal0);
    default:
        return QString::fromLatin1(kSignal3);
    }
}

QString KcQualityIcon::forReceiving(const NetworkQuality& quality)
{
    return forLevel(quality.rx);
}

QString KcQualityIcon::forMean(const NetworkQuality& quality)
{
    // With tx 1 and rx 4 the sum 5 halves to 2, which gives kSignal3.
    return forLevel((quality.tx + quality.rx) / 2);
}
