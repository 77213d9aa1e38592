/*
 * Builds a picture in two layers: m_stillY holds the luma background with the digits, and m_pixels
 * holds the full I420 picture with the bar and number on top. reset draws both layers and must
 * come before a frame is used. After that, advance and setSequence only restore the columns under
 * the old bar from m_stillY, draw the bar at its new place and stamp the number. The chroma planes
 * stay as reset left them.
 */
#include "rtctestpicture.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace kcrtc {

namespace {

// 3x5 digits, one row per entry, bit 2 the left column.
const unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Both values lie well above the background, which reaches at most 127, so bar and digits stand
// out.
constexpr unsigned char kBarY = 235;
constexpr unsigned char kTextY = 220;

// Each result feeds the next call, so the order of the words counts; the unsigned arithmetic is
// meant to wrap.
inline quint64 mix(quint64 h, quint64 v)
{
    h ^= v * 0x9E3779B97F4A7C15ull;
    h = (h << 27) | (h >> 37);
    return h * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
}

} // namespace

void RtcTestPicture::reset(UserId uid, int width, int height)
{
    // Has to be read before m_pixels is filled below. Resizing at number 7 continues with 8.
    const quint64 sequence = m_pixels.empty() ? 0 : m_sequence + 1;
    // Even sizes let the chroma planes halve exactly: 641 becomes 640, and 1 becomes 2.
    width = std::max(2, width & ~1);
    height = std::max(2, height & ~1);
    m_uid = uid;
    m_width = width;
    m_height = height;
    const size_t ySize = size_t(width) * height;
    const size_t cSize = size_t(width / 2) * (height / 2);
    // Y, then U, then V without gaps: 640 x 360 takes 230400 + 2 * 57600 = 345600 bytes.
    m_pixels.assign(ySize + 2 * cSize, 0);
    m_stillY.resize(ySize);

    // Background: a dark diagonal gradient; the colour comes from the uid.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = m_stillY.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<unsigned char>(32 + ((x + y) * 96) / (width + height));
    }
    // Keeps both values within 64..191; uid 1 gives 101 and 77. Uids 128 apart share a colour, and
    // the digits tell them apart.
    const unsigned char u = static_cast<unsigned char>(64 + (uid * 37u) % 128u);
    const unsigned char v = static_cast<unsigned char>(64 + (uid * 91u + 50u) % 128u);
    std::memset(m_pixels.data() + ySize, u, cSize);
    std::memset(m_pixels.data() + ySize + cSize, v, cSize);

    // The uid in digits of a fifth of the height, from the upper left quarter.
    const QByteArray digits = QByteArray::number(uid);
    // A glyph is five cells high: at height 360 a cell is 14 pixels, a digit 70 high, and digits
    // start 56 apart.
    const int cell = std::max(1, height / 25);
    const int left = width / 16;
    const int top = height / 8;
    for (int i = 0; i < digits.size(); ++i) {
        const unsigned char* glyph = kDigits[digits.at(i) - '0'];
        for (int gy = 0; gy < 5; ++gy) {
            for (int gx = 0; gx < 3; ++gx) {
                if (!(glyph[gy] & (4 >> gx)))
                    continue;
                const int x0 = left + (i * 4 + gx) * cell;
                const int y0 = top + gy * cell;
                for (int y = y0; y < std::min(height, y0 + cell); ++y) {
                    // A long uid can run past the right edge; without this stop and the clipped
                    // width below, the write would spill into the next row.
                    if (x0 >= width)
                        break;
                    std::memset(m_stillY.data() + size_t(y) * width + x0, kTextY,
                                size_t(std::min(cell, width - x0)));
                }
            }
        }
    }
    std::memcpy(m_pixels.data(), m_stillY.data(), ySize);
    m_barWidth = std::max(2, width / 40);
    // setSequence begins by erasing the bar at m_barX, so the position must belong to the new
    // picture first.
    m_barX = 0;
    drawBar(m_barX, true);
    setSequence(sequence);
}

void RtcTestPicture::advance()
{
    setSequence(m_sequence + 1);
}

void RtcTestPicture::setSequence(quint64 sequence)
{
    m_sequence = sequence;
    if (m_pixels.empty())
        return;
    drawBar(m_barX, false);
    const quint64 step = quint64(std::max(1, m_width / 60));
    const quint64 range = quint64(std::max(1, m_width - m_barWidth));
    // Taking the remainder first keeps the product from overflowing at huge numbers. At width 640
    // the step is 10 and the range 624, so number 63 puts the bar at 630 % 624 = 6, and the bar
    // never crosses the right edge.
    m_barX = int((sequence % range) * step % range);
    drawBar(m_barX, true);
    // Comes last because erasing or drawing the bar near the left edge overwrites the first bytes
    // of the top row.
    stamp();
}

void RtcTestPicture::stamp()
{
    // Over the bar or the background alike: the number is part of the picture.
    const size_t bytes = std::min(size_t(m_width) * m_height, size_t(kSequenceBytes));
    // Lowest byte first: number 258 is stored as 2, 1, then zeros. A 2 x 2 picture has just 4 luma
    // bytes, so it carries only the low half of the number.
    for (size_t i = 0; i < bytes; ++i)
        m_pixels[i] = static_cast<unsigned char>(m_sequence >> (8 * i));
}

quint64 RtcTestPicture::sequenceOf(const unsigned char* yPlane)
{
    quint64 sequence = 0;
    for (int i = 0; i < kSequenceBytes; ++i)
        sequence |= quint64(yPlane[i]) << (8 * i);
    return sequence;
}

// Erasing copies the same columns back from m_stillY, so background and digits reappear where the
// bar stood.
void RtcTestPicture::drawBar(int x, bool on)
{
    const int w = std::min(m_barWidth, m_width - x);
    if (w <= 0)
        return;
    for (int y = 0; y < m_height; ++y) {
        const size_t offset = size_t(y) * m_width + x;
        if (on)
            std::memset(m_pixels.data() + offset, kBarY, size_t(w));
        else
            std::memcpy(m_pixels.data() + offset, m_stillY.data() + offset, size_t(w));
    }
}

// The pointers lead into m_pixels, with no copy: the contents change with the next advance, and a
// later reset may move the buffer and leave them dangling.
VideoFrame RtcTestPicture::frame()
{
    VideoFrame frame;
    frame.type = 0;
    frame.width = m_width;
    frame.height = m_height;
    frame.yStride = m_width;
    frame.uStride = m_width / 2;
    frame.vStride = m_width / 2;
    frame.yBuffer = m_pixels.data();
    frame.uBuffer = m_pixels.data() + size_t(m_width) * m_height;
    frame.vBuffer = frame.uBuffer + size_t(m_width / 2) * (m_height / 2);
    return frame;
}

quint64 RtcTestPicture::checksum(const unsigned char* data, size_t size)
{
    // The size goes into the start value because the tail is padded with zeros; otherwise data
    // with an extra zero byte at the end could give the same sum.
    quint64 h = 0x84222325CBF29CE4ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // memcpy because data need not be aligned for a 64-bit read. Of 12 bytes, 8 go through
        // this loop and 4 into the tail.
        std::memcpy(&word, data + i, 8);
        h = mix(h, word);
    }
    quint64 tail = 0;
    for (size_t k = 0; i < size; ++i, ++k)
        tail |= quint64(data[i]) << (8 * k);
    return mix(h, tail);
}

} // namespace kcrtc
