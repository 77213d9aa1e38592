/*
 * Picks the index of one camera capability by FourCC and width, and works out how many bytes a
 * sample of a format takes.
 */
#include "kcboothformatchoice.h"

namespace KcBoothFormat {

namespace {

int widest(const QList<KcCapture::Capability>& capabilities, std::uint32_t fourcc)
{
    int best = -1;
    for (int i = 0; i < capabilities.size(); ++i) {
        if (capabilities.at(i).fourcc != fourcc)
            continue;
        if (best < 0 || capabilities.at(i).width > capabilities.at(best).width)
            best = i;
    }
    return best;
}

} // namespace

int chooseCapability(const QList<KcCapture::Capability>& capabilities)
{
    if (capabilities.isEmpty())
        return -1;
    int chosen = widest(capabilities, KcCapture::FourCC_MJPG);
    if (chosen < 0)
        chosen = widest(capabilities, KcCapture::FourCC_YUY2);
    // The list is known to hold something here, so index 0 is valid.
    return chosen < 0 ? 0 : chosen;
}

int sampleSize(const KcCapture::Capability& format)
{
    const int pixels = format.width * format.height;
    // 640x480 gives 460800 bytes for MJPG and 614400 for YUY2.
    return format.fourcc == KcCapture::FourCC_MJPG ? pixels * 3 / 2 : pixels * 2;
}

} // namespace KcBoothFormat
