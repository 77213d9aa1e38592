#pragma once

#include "kcrtc_global.h"
#include "kcrtctypes.h"

#include <videoframe.h>

#include <cstdint>
#include <vector>

namespace kcrtc {

// The generated moving picture the local engine shows for a camera or a remote user: a coloured
// background with the user's id written large, and a white bar that moves one step per frame.
// Each step costs only the bar's columns, so high rates at full HD stay cheap.
class KCRTC_EXPORT RtcTestPicture
{
public:
    // Draws the still part for uid at width x height (even sizes; odd ones are rounded down).
    void reset(UserId uid, int width, int height);
    // Moves the bar one step.
    void advance();

    bool isEmpty() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned char* data() { return m_pixels.data(); }
    size_t size() const { return m_pixels.size(); }
    // A frame record over the picture (tightly packed I420).
    VideoFrame frame();

    // A 64-bit checksum of the bytes, the same for every sender and receiver of a picture.
    static quint64 checksum(const unsigned char* data, size_t size);
    // Checksum of a frame's planes (rows of width, height; chroma width/2 x height/2).
    static quint64 checksum(const VideoFrame& frame);

private:
    void drawBar(int x, bool on);

    UserId m_uid = 0;
    int m_width = 0;
    int m_height = 0;
    int m_barX = 0;
    int m_barWidth = 0;
    std::vector<unsigned char> m_pixels;
    std::vector<unsigned char> m_stillY; // the Y plane without the bar
};

} // namespace kcrtc
