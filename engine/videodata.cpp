/*
 * Holds one decoded picture as tight I420 and hands it out once, at whatever size the reader asks
 * for. store validates the frame, then copies or converts it into the slot's buffer and records
 * the planes; takeInto copies or scales from there and marks the slot empty. Both sides compute
 * sizes with i420Size and lay out planes with describeI420, so they agree on every offset. The two
 * swscale contexts are kept between calls, because building one for each picture would be costly.
 */
#include "videodata.h"

#include "kcenginelog.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace kcengine {

namespace {

// Plane pointers and line sizes of a tight I420 picture at data.
void describeI420(unsigned char* data, int width, int height, uint8_t* planes[4], int lineSizes[4])
{
    // Alignment 1 means no padding at row ends. A 4 x 2 picture gets line sizes 4, 2 and 2, with U
    // at byte 8 and V at byte 10.
    av_image_fill_arrays(planes, lineSizes, data, AV_PIX_FMT_YUV420P, width, height, 1);
}

bool isPlanar420(int format)
{
    // Both formats share one memory layout and differ only in value range, so either can be copied
    // unchanged.
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Only the layout changes: full-range (JPEG) pictures stay full range, as 4:2:0 ones copied as
// they are do.
void keepRange(SwsContext* context, int format)
{
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // A context without colour details is left with its own settings.
    if (sws_getColorspaceDetails(context, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) < 0)
        return;
    // These formats imply full range by their name, so source and target are both set to 1;
    // otherwise the target takes over the source's range.
    const int range = (format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P
                       || format == AV_PIX_FMT_YUVJ411P) ? 1 : srcRange;
    sws_setColorspaceDetails(context, inverse, range, table, range, brightness, contrast, saturation);
}

} // namespace

VideoData::VideoData() = default;

VideoData::~VideoData()
{
    sws_freeContext(m_convert);
    sws_freeContext(m_scale);
}

int VideoData::i420Size(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // For 1280 x 720 this is 921600 + 2 x 230400 = 1382400. Odd sizes round the chroma up: 5 x 3
    // gives 15 + 2 x 6 = 27. An FFmpeg error, which is negative, becomes 0.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1);
    return size > 0 ? size : 0;
}

bool VideoData::store(const AVFrame* frame, int format, int width, int height)
{
    // Cleared first, so that a rejected frame leaves the slot empty rather than offering the
    // previous picture again.
    m_hasPicture = false;
    const int size = i420Size(width, height);
    if (!frame || size == 0 || format < 0 || !frame->data[0]) {
        qCWarning(lcKcEngine) << "decoded picture dropped: bad frame" << width << "x" << height << "format" << format;
        return false;
    }
    // Compared by bytes, not by shape: 1280 x 720 and 720 x 1280 share a buffer, which works
    // because the planes are laid out anew each time.
    if (m_bufferSize != size) {
        m_buffer.reset(new unsigned char[size]);
        m_bufferSize = size;
    }
    uint8_t* planes[4] = {};
    int lineSizes[4] = {};
    describeI420(m_buffer.get(), width, height, planes, lineSizes);
    if (isPlanar420(format)) {
        // Row by row: the decoder's rows may be wider than the picture.
        av_image_copy(planes, lineSizes, const_cast<const uint8_t**>(frame->data), frame->linesize, AV_PIX_FMT_YUV420P,
                      width, height);
    } else {
        // Returns the same context while the parameters match; otherwise it frees the old one and
        // builds another, so the result must replace the member.
        m_convert = sws_getCachedContext(m_convert, width, height, AVPixelFormat(format), width, height, AV_PIX_FMT_YUV420P,
                                         SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_convert) {
            qCWarning(lcKcEngine) << "decoded picture dropped: no conversion from format" << format;
            return false;
        }
        keepRange(m_convert, format);
        sws_scale(m_convert, frame->data, frame->linesize, 0, height, planes, lineSizes);
    }
    for (int i = 0; i < 3; ++i) {
        m_planes[i] = planes[i];
        m_lineSizes[i] = lineSizes[i];
    }
    m_width = width;
    m_height = height;
    m_format = format;
    m_hasPicture = true;
    return true;
}

bool VideoData::takeInto(int width, int height, unsigned char* out, int& outSize)
{
    const int size = i420Size(width, height);
    if (!m_hasPicture || !out || size == 0 || outSize < size) {
        if (m_hasPicture)
            qCWarning(lcKcEngine) << "picture not taken: output" << width << "x" << height << "in" << outSize << "bytes";
        return false;
    }
    // The picture counts as taken from here on, even if no scaler can be made below. A refusal
    // above, such as too small an output, leaves it in the slot for another try.
    m_hasPicture = false;
    if (width == m_width && height == m_height) {
        std::memcpy(out, m_buffer.get(), size_t(size));
    } else {
        m_scale = sws_getCachedContext(m_scale, m_width, m_height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P,
                                       SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scale)
            return false;
        uint8_t* planes[4] = {};
        int lineSizes[4] = {};
        describeI420(out, width, height, planes, lineSizes);
        sws_scale(m_scale, m_planes, m_lineSizes, 0, m_height, planes, lineSizes);
    }
    // Changed only on success; after a false return the caller still has its own value.
    outSize = size;
    return true;
}

} // namespace kcengine
