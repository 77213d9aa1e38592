#pragma once

#include "kccapture_global.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>

namespace KcCapture {

// One colour as Y, Cb, Cr bytes (the values both sample formats carry; a JPEG decoder that
// outputs YUV, such as libyuv's MJPGToI420, gives them back up to compression loss).
struct KcYuv
{
    std::uint8_t y;
    std::uint8_t u;
    std::uint8_t v;
};

// The synthetic cameras' picture: four coloured quadrants (split at width / 2 and height / 2)
// and a frame counter in a band along the top edge (rows 0 to counterRect().bottom(), the middle
// half of the columns): CounterCells cells, the frame's number in binary, most significant bit
// left, a set bit white and a clear one black. Region means taken outside the band see only the
// quadrant colours.
class KCCAPTURE_EXPORT KcTestCard
{
public:
    static constexpr KcYuv TopLeft {81, 90, 240};       // red
    static constexpr KcYuv TopRight {145, 54, 34};      // green
    static constexpr KcYuv BottomLeft {41, 240, 110};   // blue
    static constexpr KcYuv BottomRight {210, 16, 146};  // yellow
    static constexpr KcYuv CounterSet {235, 128, 128};  // white
    static constexpr KcYuv CounterClear {16, 128, 128}; // black
    static constexpr int CounterCells = 4;
    // Frames of one cycle; a session repeats them, so frame n shows n % CycleLength.
    static constexpr int CycleLength = 4;

    static QRect counterRect(int width, int height);
    static KcYuv pixel(int x, int y, int width, int height, int frame);
    // Packed YUY2 (Y0 U Y1 V), each pair taking the chroma of its left pixel; empty for an odd
    // or non-positive width or a non-positive height.
    static QByteArray yuy2(int width, int height, int frame);
    // A baseline JPEG with 4:2:2 chroma, as webcams send; empty when the size is unusable.
    static QByteArray mjpg(int width, int height, int frame, int quality = 85);
    // Redraws only the counter band of a YUY2 picture for frame.
    static void drawCounter(std::uint8_t* yuy2, int width, int height, int frame);
};

} // namespace KcCapture
