#pragma once

#include "kcbooth_global.h"
#include "kcscaledjpegdecoder.h"

#include <kcvideoframe.h>

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <vector>

// Turns one captured booth sample (MJPG or packed YUY2 of the chosen format) into an I420 picture
// of the caller's size, rotated by the set rotation. A picture of the captured size is decoded
// straight into the caller's planes, unrotated; any other size goes through two buffers kept per
// format, an MJPG sample decoded there at the smallest reduced size that still covers the
// caller's picture. A format change waits for a running conversion, so a sample is never converted with
// buffers of another format; the capture thread is the only converter, so the lock is uncontended.
class KCBOOTH_EXPORT KcBoothConverter
{
public:
    KcBoothConverter();

    // A capture format was chosen: its size and FourCC; the conversion buffers are replaced.
    void setFormat(int width, int height, std::uint32_t fourcc);
    // 0, 90, 180 or 270 degrees.
    void setRotation(int degrees);
    int rotation() const;

    // -1 before a format was chosen or for unusable arguments; else 0. A sample that does not decode
    // to the captured size (truncated, another size) leaves dst as it was.
    int convert(const void* src, int len, const KcVideoFrame& dst);

private:
    struct Planes
    {
        std::uint8_t* y;
        std::uint8_t* u;
        std::uint8_t* v;
        int yStride;
        int uStride;
        int vStride;
    };

    static Planes packed(std::vector<std::uint8_t>& buffer, int width, int height);
    bool decode(const std::uint8_t* src, int len, const Planes& to);
    // Decodes into the conversion buffer at a size covering dst turned by degrees; the size
    // decoded, empty when nothing was.
    QSize decodeCovering(const std::uint8_t* src, int len, const Planes& to, const KcVideoFrame& dst,
                         int degrees);
    void fitRotated(const Planes& from, const QSize& fromSize, const KcVideoFrame& dst);
    void warnOnce(const char* what);

    QMutex m_mutex;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_fourcc = 0;
    bool m_formatKnown = false;
    bool m_warned = false; // one warning per format, not one per sample
    std::vector<std::uint8_t> m_decoded; // the sample at the captured size
    std::vector<std::uint8_t> m_rotated;
    KcScaledJpegDecoder m_jpeg;
    std::atomic<int> m_rotation {0};
};
