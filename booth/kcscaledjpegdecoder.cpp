/*
 * Shrinks a JPEG while decoding it, using TurboJPEG for the transform and libyuv to bring the
 * chroma to 4:2:0 where needed. The caller first asks reducedSize() for a size, lays out its
 * planes for it, and then passes both to decode(). The decompressor handle and the chroma buffer
 * are kept between calls, so a stream of samples reuses them.
 */
#include "kcscaledjpegdecoder.h"

#include <libyuv/convert.h>

#include <turbojpeg.h>

namespace {

// Reductions the JPEG transform does at its cheapest, largest first.
constexpr int kDenominators[] = {8, 4, 2};

// Rounds up as TurboJPEG does for its scaled sizes: 1082 rows at 1/8 become 136, not 135.
int reduced(int size, int denominator)
{
    return (size + denominator - 1) / denominator;
}

} // namespace

KcScaledJpegDecoder::KcScaledJpegDecoder() = default;

KcScaledJpegDecoder::~KcScaledJpegDecoder()
{
    if (m_handle)
        tjDestroy(m_handle);
}

QSize KcScaledJpegDecoder::reducedSize(int width, int height, int minWidth, int minHeight)
{
    // Starting with the strongest reduction makes the first match the smallest. For 1920x1080
    // covering 480x270, 1/8 gives 240x135 and fails, then 1/4 gives 480x270 and is taken.
    for (int denominator : kDenominators) {
        const int w = reduced(width, denominator);
        const int h = reduced(height, denominator);
        if (w >= minWidth && h >= minHeight)
            return {w, h};
    }
    return {width, height};
}

bool KcScaledJpegDecoder::decode(const std::uint8_t* src, int len, int width, int height,
                                 const QSize& size, const KcVideoFrame& to)
{
    if (!m_handle)
        m_handle = tjInitDecompress();
    // The handle stays null after a failed creation, so the next call tries again.
    if (!m_handle)
        return false;
    int jpegWidth = 0;
    int jpegHeight = 0;
    int subsampling = -1;
    int colourspace = -1;
    if (tjDecompressHeader3(m_handle, src, static_cast<unsigned long>(len), &jpegWidth, &jpegHeight,
                            &subsampling, &colourspace)
            != 0
        || jpegWidth != width || jpegHeight != height)
        return false;
    const int w = size.width();
    const int h = size.height();

    if (subsampling == TJSAMP_420) {
        unsigned char* planes[] = {to.yBuffer, to.uBuffer, to.vBuffer};
        int strides[] = {to.yStride, to.uStride, to.vStride};
        // The stop flag turns damaged data into a failure; without it a picture decoded with
        // warnings could be passed on as good.
        return tjDecompressToYUVPlanes(m_handle, src, static_cast<unsigned long>(len), planes, w,
                                       strides, h, TJFLAG_STOPONWARNING)
            == 0;
    }
    if (subsampling != TJSAMP_422 && subsampling != TJSAMP_444)
        return false;

    const int chromaWidth = tjPlaneWidth(1, w, subsampling);
    const int chromaHeight = tjPlaneHeight(1, h, subsampling);
    const size_t chromaBytes = size_t(chromaWidth) * size_t(chromaHeight);
    // Grows only, so alternating sizes do not reallocate. A 960x540 picture needs 259200 bytes per
    // chroma plane for 4:2:2 and 518400 for 4:4:4.
    if (m_chroma.size() < chromaBytes * 2)
        m_chroma.resize(chromaBytes * 2);
    unsigned char* u = m_chroma.data();
    unsigned char* v = u + chromaBytes;
    unsigned char* planes[] = {to.yBuffer, u, v};
    int strides[] = {to.yStride, chromaWidth, chromaWidth};
    if (tjDecompressToYUVPlanes(m_handle, src, static_cast<unsigned long>(len), planes, w, strides,
                                h, TJFLAG_STOPONWARNING)
        != 0)
        return false;
    // Luma is in place already: without a destination for it libyuv reduces only the chroma.
    const auto convert = subsampling == TJSAMP_422 ? libyuv::I422ToI420 : libyuv::I444ToI420;
    return convert(to.yBuffer, to.yStride, u, chromaWidth, v, chromaWidth, nullptr, to.yStride,
                   to.uBuffer, to.uStride, to.vBuffer, to.vStride, w, h)
        == 0;
}
