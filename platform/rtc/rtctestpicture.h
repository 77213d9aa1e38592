#pragma once

#include "kcrtc_global.h"
#include "kcrtctypes.h"

#include <videoframe.h>

#include <cstdint>
#include <vector>

namespace kcrtc {

// The generated moving picture the local engine shows for a camera or a remote user: a coloured
// background with the user's id written large, and a white bar that moves one step per frame.
// Each picture carries its sequence number in its first bytes (kSequenceBytes of the Y plane,
// little-endian), and its whole content follows from uid, size and that number, so a receiver
// can tell a picture that was torn, changed or repeated. Each step costs only the bar's columns,
// so high rates at full HD stay cheap.
class KCRTC_EXPORT RtcTestPicture
{
public:
    static constexpr int kSequenceBytes = 8;

    // Draws uid's picture at width x height (even sizes; odd ones are rounded down): number 0 the
    // first time, the next number after an earlier picture.
    void reset(UserId uid, int width, int height);
    // The next picture: the bar one step on.
    void advance();
    // The picture of a given number (the bar where that many steps put it).
    void setSequence(quint64 sequence);
    quint64 sequence() const { return m_sequence; }
    // The number a picture carries (its Y plane has at least kSequenceBytes bytes).
    static quint64 sequenceOf(const unsigned char* yPlane);

    bool isEmpty() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned char* data() { return m_pixels.data(); }
    size_t size() const { return m_pixels.size(); }
    // A frame record over the picture (tightly packed I420).
    VideoFrame frame();

    // A 64-bit checksum of the bytes, the same for every sender and receiver of a picture.
    static quint64 checksum(const unsigned char* data, size_t size);

private:
    void drawBar(int x, bool on);
    void stamp();

    UserId m_uid = 0;
    quint64 m_sequence = 0;
    int m_width = 0;
    int m_height = 0;
    int m_barX = 0;
    int m_barWidth = 0;
    std::vector<unsigned char> m_pixels;
    std::vector<unsigned char> m_stillY; // the Y plane without the bar
};

} // namespace kcrtc
