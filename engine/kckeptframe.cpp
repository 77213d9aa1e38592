/*
 * Keeps the three planes of one picture in a single allocation, and copies or blackens frames
 * plane by plane. Sizes are derived from the strides, not the width, so the padding at the end of
 * each row is covered too.
 */
#include "kckeptframe.h"

#include <cstring>

namespace {

// Black in limited-range YUV: luma 16 with neutral chroma 128. Zeroed chroma planes would show
// green instead.
constexpr unsigned char kBlackY = 16;
constexpr unsigned char kBlackUV = 128;

size_t ySize(const VideoFrame& f)
{
    return size_t(f.yStride) * size_t(f.height);
}
size_t uSize(const VideoFrame& f)
{
    return size_t(f.uStride) * size_t(f.height / 2);
}
size_t vSize(const VideoFrame& f)
{
    return size_t(f.vStride) * size_t(f.height / 2);
}

} // namespace

KcKeptFrame::KcKeptFrame(const VideoFrame& shape)
{
    m_frame.type = 0;
    m_frame.width = shape.width;
    m_frame.height = shape.height;
    m_frame.yStride = shape.yStride;
    m_frame.uStride = shape.uStride;
    m_frame.vStride = shape.vStride;
    // Height and strides must be set by now, since the sizes are computed from m_frame: height 480
    // with strides 640, 320 and 320 gives 307200 + 76800 + 76800 = 460800 bytes.
    m_bytes.reset(new unsigned char[ySize(m_frame) + uSize(m_frame) + vSize(m_frame)]);
    m_frame.yBuffer = m_bytes.get();
    m_frame.uBuffer = m_frame.yBuffer + ySize(m_frame);
    m_frame.vBuffer = m_frame.uBuffer + uSize(m_frame);
    fillBlack(m_frame);
}

bool KcKeptFrame::hasShapeOf(const VideoFrame& other) const
{
    return other.width == m_frame.width && other.height == m_frame.height && other.yStride == m_frame.yStride
        && other.uStride == m_frame.uStride && other.vStride == m_frame.vStride;
}

// The byte counts come from the source alone, so a smaller target would be overrun; hasShapeOf
// tells whether two pictures match.
void KcKeptFrame::copy(const VideoFrame& from, VideoFrame& to)
{
    std::memcpy(to.yBuffer, from.yBuffer, ySize(from));
    std::memcpy(to.uBuffer, from.uBuffer, uSize(from));
    std::memcpy(to.vBuffer, from.vBuffer, vSize(from));
}

void KcKeptFrame::fillBlack(VideoFrame& frame)
{
    std::memset(frame.yBuffer, kBlackY, ySize(frame));
    std::memset(frame.uBuffer, kBlackUV, uSize(frame));
    std::memset(frame.vBuffer, kBlackUV, vSize(frame));
}
