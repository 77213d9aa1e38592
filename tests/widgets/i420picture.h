#pragma once

#include <kcframeref.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Test pictures in the tile's I420 layout and the colours the tile must draw for them.
namespace I420Picture {

struct Yuv
{
    int y;
    int u;
    int v;
};

// Top-left, top-right, bottom-left, bottom-right: each differs from its neighbours in both
// chroma planes, so a sheared chroma row shows.
const Yuv kQuadrants[4] = {{82, 90, 240}, {145, 54, 34}, {41, 240, 110}, {180, 128, 128}};

inline std::shared_ptr<unsigned char> allocate(int width, int height)
{
    const size_t bytes = size_t(width) * height + 2 * size_t(width / 2) * (height / 2);
    return std::shared_ptr<unsigned char>(new unsigned char[bytes], std::default_delete<unsigned char[]>());
}

// Fills buffer with the four quadrants (chroma split at half of the chroma planes).
inline void fillQuadrants(unsigned char* buffer, int width, int height, const Yuv* quadrants = kQuadrants)
{
    const int cw = width / 2;
    const int ch = height / 2;
    unsigned char* y = buffer;
    unsigned char* u = y + size_t(width) * height;
    unsigned char* v = u + size_t(cw) * ch;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            y[size_t(row) * width + col] = uchar(quadrants[(row < height / 2 ? 0 : 2) + (col < width / 2 ? 0 : 1)].y);
    for (int row = 0; row < ch; ++row) {
        for (int col = 0; col < cw; ++col) {
            const Yuv& q = quadrants[(row < ch / 2 ? 0 : 2) + (col < cw / 2 ? 0 : 1)];
            u[size_t(row) * cw + col] = uchar(q.u);
            v[size_t(row) * cw + col] = uchar(q.v);
        }
    }
}

// One colour all over.
inline void fillFlat(unsigned char* buffer, int width, int height, Yuv colour)
{
    const Yuv all[4] = {colour, colour, colour, colour};
    fillQuadrants(buffer, width, height, all);
}

inline KcFrameRef quadrantFrame(int width, int height)
{
    std::shared_ptr<unsigned char> pixels = allocate(width, height);
    fillQuadrants(pixels.get(), width, height);
    return KcFrameRef(pixels, unsigned(width), unsigned(height), true, false);
}

inline KcFrameRef flatFrame(int width, int height, Yuv colour)
{
    std::shared_ptr<unsigned char> pixels = allocate(width, height);
    fillFlat(pixels.get(), width, height, colour);
    return KcFrameRef(pixels, unsigned(width), unsigned(height), true, false);
}

// BT.601 as the tile's shader computes it: luma as it is, chroma centred on 128.
inline QRgb bt601(Yuv c)
{
    const double y = c.y / 255.0;
    const double u = c.u / 255.0 - 0.5;
    const double v = c.v / 255.0 - 0.5;
    const auto channel = [](double value) { return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
    return qRgb(channel(y + 1.13983 * v), channel(y - 0.39465 * u - 0.58060 * v), channel(y + 2.03211 * u));
}

// The first pixel (x, y) inside the quadrants, away from their borders by margin, whose colour
// is off the reference by more than tolerance per channel; (-1, -1) when every one matches.
inline QPoint firstMismatch(const QImage& image, int width, int height, const Yuv* quadrants, int margin,
                           int tolerance, QString* detail)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int midX = width / 2;
    const int midY = height / 2;
    for (int y = margin; y < height - margin; ++y) {
        if (std::abs(y - midY) < margin)
            continue;
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = margin; x < width - margin; ++x) {
            if (std::abs(x - midX) < margin)
                continue;
            const QRgb expected = bt601(quadrants[(y < midY ? 0 : 2) + (x < midX ? 0 : 1)]);
            const QRgb got = line[x];
            if (std::abs(qRed(got) - qRed(expected)) > tolerance || std::abs(qGreen(got) - qGreen(expected)) > tolerance
                || std::abs(qBlue(got) - qBlue(expected)) > tolerance) {
                if (detail)
                    *detail = QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                  .arg(x)
                                  .arg(y)
                                  .arg(got & 0xffffff, 6, 16, QLatin1Char('0'))
                                  .arg(expected & 0xffffff, 6, 16, QLatin1Char('0'));
                return QPoint(x, y);
            }
        }
    }
    return QPoint(-1, -1);
}

} // namespace I420Picture
