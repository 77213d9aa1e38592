#pragma once

#include "kccapture.h"

namespace KcCapture {

// What an open V4L2 node offers: its formats, frame sizes and frame intervals as capabilities.
class KcV4l2Formats
{
public:
    // In the driver's order; a stepwise size range is reported as the usual picture sizes within
    // it and its largest size.
    static QList<Capability> capabilities(int fd);
    static std::uint32_t toFourCC(std::uint32_t pixelFormat);
    static std::uint32_t toPixelFormat(std::uint32_t fourcc);

private:
    static QList<double> rates(int fd, std::uint32_t pixelFormat, int width, int height);
};

} // namespace KcCapture
