#pragma once

#include <QMetaType>
#include <QString>

extern "C" {
#include <libavutil/frame.h>
}

// Pictures of four quadrants (top left, top right, bottom right, bottom left), each one Y/U/V
// colour, built as decoder frames and checked in tight I420 output.
struct Quadrants
{
    int yuv[4][3];
};

// A decoder frame of format (4:2:0 or 4:2:2 planar) with rows padding bytes wider than the
// picture; the padding holds 0xEE, which no quadrant uses.
inline AVFrame* makeQuadrantFrame(AVPixelFormat format, int width, int height, int padding, const Quadrants& q)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    const bool half = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    const int chromaRows = half ? (height + 1) / 2 : height;
    const int cw = (width + 1) / 2;
    const int lines[3] = {width + padding, cw + padding, cw + padding};
    const int rows[3] = {height, chromaRows, chromaRows};
    const int cols[3] = {width, cw, cw};
    for (int p = 0; p < 3; ++p) {
        frame->linesize[p] = lines[p];
        frame->buf[p] = av_buffer_alloc(size_t(lines[p]) * size_t(rows[p]));
        frame->data[p] = frame->buf[p]->data;
        for (int r = 0; r < rows[p]; ++r) {
            uint8_t* row = frame->data[p] + r * lines[p];
            for (int c = 0; c < lines[p]; ++c) {
                const bool bottom = r * 2 >= rows[p];
                const bool right = c * 2 >= cols[p];
                const int quadrant = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
                row[c] = c < cols[p] ? uint8_t(q.yuv[quadrant][p]) : 0xEE;
            }
        }
    }
    return frame;
}

// Empty when the tight I420 picture shows q within tolerance everywhere outside a band of margin
// pixels around the quadrant borders; otherwise where it first differs.
inline QString compareQuadrants(const uchar* picture, int width, int height, const Quadrants& q, int tolerance, int margin)
{
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    const int cols[3] = {width, cw, cw};
    const int rows[3] = {height, ch, ch};
    const uchar* plane = picture;
    for (int p = 0; p < 3; ++p) {
        const int m = p == 0 ? margin : (margin + 1) / 2;
        for (int r = 0; r < rows[p]; ++r) {
            for (int c = 0; c < cols[p]; ++c) {
                if (qAbs(r * 2 - rows[p]) < 2 * m || qAbs(c * 2 - cols[p]) < 2 * m)
                    continue;
                const bool bottom = r * 2 >= rows[p];
                const bool right = c * 2 >= cols[p];
                const int quadrant = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
                const int value = plane[r * cols[p] + c];
                if (qAbs(value - q.yuv[quadrant][p]) > tolerance)
                    return QStringLiteral("plane %1 row %2 column %3: %4, expected %5")
                        .arg(p).arg(r).arg(c).arg(value).arg(q.yuv[quadrant][p]);
            }
        }
        plane += cols[p] * rows[p];
    }
    return QString();
}

// Limited-range YUV of the test pictures: white, black, blue, red.
constexpr Quadrants kLimitedQuadrants{{{235, 128, 128}, {16, 128, 128}, {41, 240, 110}, {81, 90, 240}}};
// The limited-range picture turned half a turn: blue, red, white, black.
constexpr Quadrants kTurnedQuadrants{{{41, 240, 110}, {81, 90, 240}, {235, 128, 128}, {16, 128, 128}}};
// The same colours in full range, as JPEG pictures carry them.
constexpr Quadrants kFullQuadrants{{{255, 128, 128}, {0, 128, 128}, {29, 255, 107}, {76, 85, 255}}};

Q_DECLARE_METATYPE(Quadrants)
