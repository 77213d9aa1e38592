/*
 * Turns what a V4L2 driver enumerates into a flat list of capabilities. Three enumerations are
 * nested: pixel formats, the sizes of each format and the rates of each size, with the index
 * counted up until the driver refuses the next one. The driver is always asked with its own pixel
 * codes, and these are translated to the capture layer's codes when an entry is added. The
 * caller's descriptor has to be open and stays open.
 */
#include "kcv4l2formats.h"

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace KcCapture {

namespace {

// Repeats a call that a signal interrupted, so a failure seen by the callers is the driver's own
// answer, with errno still set.
int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

struct Size
{
    int width;
    int height;
};

// The sizes a stepwise range is reported with (largest last, added separately).
constexpr Size kUsualSizes[] = {{320, 240}, {640, 360}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720},
                                {1280, 960}, {1600, 1200}, {1920, 1080}, {2560, 1440}, {2592, 1944}, {3840, 2160}};

bool fits(const v4l2_frmsize_stepwise& range, int width, int height)
{
    // A step of 0 or 1 allows every value and skips the modulo, which would divide by zero for 0.
    // With a minimum of 160 and a step of 64, a width of 640 is rejected because 480 % 64 is 32.
    const auto on = [](int value, __u32 min, __u32 max, __u32 step) {
        return value >= int(min) && value <= int(max) && (step <= 1 || (value - int(min)) % int(step) == 0);
    };
    return on(width, range.min_width, range.max_width, range.step_width)
        && on(height, range.min_height, range.max_height, range.step_height);
}

} // namespace

std::uint32_t KcV4l2Formats::toFourCC(std::uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
        return FourCC_YUY2;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return FourCC_MJPG;
    default:
        return pixelFormat; // both codes put the first letter in the lowest byte
    }
}

std::uint32_t KcV4l2Formats::toPixelFormat(std::uint32_t fourcc)
{
    // Codes other than these two pass through unchanged in both directions, so a format this layer
    // has no name for can still be listed and requested.
    if (fourcc == FourCC_YUY2)
        return V4L2_PIX_FMT_YUYV;
    if (fourcc == FourCC_MJPG)
        return V4L2_PIX_FMT_MJPEG;
    return fourcc;
}

QList<double> KcV4l2Formats::rates(int fd, std::uint32_t pixelFormat, int width, int height)
{
    QList<double> list;
    v4l2_frmivalenum interval;
    std::memset(&interval, 0, sizeof interval);
    interval.pixel_format = pixelFormat;
    interval.width = __u32(width);
    interval.height = __u32(height);
    for (interval.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        // A stepwise or continuous range is reported by its fastest rate.
        const v4l2_fract& f = interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        // The driver gives seconds per frame, so the rate is the inverse: 1001/30000 becomes about
        // 29.97. A zero numerator would divide by zero and is left out.
        if (f.numerator > 0)
            list.append(double(f.denominator) / double(f.numerator));
        // One range entry describes all the intervals, so there is nothing more to ask.
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    // capabilities() adds one entry per rate, so an empty list here would make the size vanish.
    // The session leaves the driver's rate alone when it sees 0.
    if (list.isEmpty())
        list.append(0.0); // the driver does not say
    return list;
}

QList<Capability> KcV4l2Formats::capabilities(int fd)
{
    QList<Capability> list;
    v4l2_fmtdesc format;
    std::memset(&format, 0, sizeof format);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        QList<Size> sizes;
        v4l2_frmsizeenum size;
        std::memset(&size, 0, sizeof size);
        size.pixel_format = format.pixelformat;
        // A driver that does not enumerate sizes fails at index 0, and the format then adds no
        // entries.
        for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.append({int(size.discrete.width), int(size.discrete.height)});
                continue;
            }
            // The largest size is left out of this loop and appended after it, so it appears once
            // and last. For a range ending at 1920x1080, that usual size fits but is added only by
            // the append.
            for (const Size& usual : kUsualSizes) {
                if (fits(size.stepwise, usual.width, usual.height)
                    && (usual.width != int(size.stepwise.max_width) || usual.height != int(size.stepwise.max_height)))
                    sizes.append(usual);
            }
            sizes.append({int(size.stepwise.max_width), int(size.stepwise.max_height)});
            // A stepwise or continuous range comes as a single entry, so the enumeration ends
            // here.
            break;
        }
        for (const Size& s : qAsConst(sizes)) {
            for (double fps : rates(fd, format.pixelformat, s.width, s.height))
                list.append({toFourCC(format.pixelformat), s.width, s.height, fps});
        }
    }
    return list;
}

} // namespace KcCapture
