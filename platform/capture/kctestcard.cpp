/*
 * Computes a test picture pixel by pixel in YCbCr and packs it as YUY2 or compresses it to JPEG
 * with TurboJPEG. Both packers and the counter redraw take their colours from pixel(), so the two
 * formats show the same card. Nothing is kept between calls: the picture depends only on the size,
 * the frame number and, for JPEG, the quality.
 */
#include "kctestcard.h"

#include "kccapturelog.h"

#include <turbojpeg.h>

#include <vector>

namespace KcCapture {

namespace {

// An odd height is fine, an odd width is not, since chroma is shared by horizontal pairs. The
// upper limit keeps the int arithmetic in range: 16384 x 16384 x 2 is 536870912 bytes.
bool usable(int width, int height)
{
    return width >= 2 && height >= 2 && width % 2 == 0 && width <= 16384 && height <= 16384;
}

} // namespace

QRect KcTestCard::counterRect(int width, int height)
{
    // For 1920x1080 a cell is 240 wide and the band starts at column 480, 960 wide and 134 high
    // (135 rounded down to even). Below a width of 8 the cell is 0 and the band empty, so pixel()
    // never divides by a zero cell width.
    const int cell = width / 2 / CounterCells;
    return QRect(width / 4, 0, cell * CounterCells, qMax(2, height / 8 / 2 * 2));
}

KcYuv KcTestCard::pixel(int x, int y, int width, int height, int frame)
{
    const QRect band = counterRect(width, height);
    if (band.contains(x, y)) {
        // At 1920 wide, column 1000 lies in cell 2, which shows bit 1: white for frames 2 and 3,
        // black for 0 and 1.
        const int cell = (x - band.left()) / (band.width() / CounterCells);
        const int bit = CounterCells - 1 - cell;
        return ((frame % CycleLength) >> bit) & 1 ? CounterSet : CounterClear;
    }
    const bool left = x < width / 2;
    if (y < height / 2)
        return left ? TopLeft : TopRight;
    return left ? BottomLeft : BottomRight;
}

QByteArray KcTestCard::yuy2(int width, int height, int frame)
{
    if (!usable(width, height))
        return QByteArray();
    // Left uninitialised because the loops below write every byte.
    QByteArray bytes(width * height * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out + y * width * 2;
        // The width is even here, so x + 1 stays within the row. Two pixels take four bytes, which
        // makes x * 2 the byte offset of the pair.
        for (int x = 0; x < width; x += 2) {
            const KcYuv a = pixel(x, y, width, height, frame);
            const KcYuv b = pixel(x + 1, y, width, height, frame);
            row[x * 2] = a.y;
            row[x * 2 + 1] = a.u;
            row[x * 2 + 2] = b.y;
            row[x * 2 + 3] = a.v;
        }
    }
    return bytes;
}

void KcTestCard::drawCounter(std::uint8_t* yuy2, int width, int height, int frame)
{
    if (!yuy2 || !usable(width, height))
        return;
    const QRect band = counterRect(width, height);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        std::uint8_t* row = yuy2 + y * width * 2;
        // Starts on a whole pair even when the band begins at an odd column: at a width of 644 it
        // begins at 161, and column 160 is simply rewritten in its quadrant colour. right() and
        // bottom() are inclusive in QRect.
        for (int x = band.left() / 2 * 2; x <= band.right(); x += 2) {
            const KcYuv a = pixel(x, y, width, height, frame);
            row[x * 2] = a.y;
            row[x * 2 + 1] = a.u;
            row[x * 2 + 2] = pixel(x + 1, y, width, height, frame).y;
            row[x * 2 + 3] = a.v;
        }
    }
}

QByteArray KcTestCard::mjpg(int width, int height, int frame, int quality)
{
    if (!usable(width, height))
        return QByteArray();
    // Planar 4:2:2 straight from the card, so the JPEG carries exactly the card's YCbCr values.
    const int chromaWidth = width / 2;
    std::vector<unsigned char> luma(size_t(width) * size_t(height));
    std::vector<unsigned char> cb(size_t(chromaWidth) * size_t(height));
    std::vector<unsigned char> cr(cb.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const KcYuv p = pixel(x, y, width, height, frame);
            luma[size_t(y) * size_t(width) + size_t(x)] = p.y;
            // Each pair takes the chroma of its left pixel, as in yuy2().
            if (x % 2 == 0) {
                cb[size_t(y) * size_t(chromaWidth) + size_t(x / 2)] = p.u;
                cr[size_t(y) * size_t(chromaWidth) + size_t(x / 2)] = p.v;
            }
        }
    }
    const unsigned char* planes[3] = {luma.data(), cb.data(), cr.data()};
    const int strides[3] = {width, chromaWidth, chromaWidth};

    tjhandle handle = tjInitCompress();
    if (!handle) {
        qCWarning(lcKcCapture) << "JPEG encoder unavailable:" << tjGetErrorStr();
        return QByteArray();
    }
    // A null pointer with size 0 makes TurboJPEG allocate the output itself, so it has to be
    // released with tjFree().
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    QByteArray result;
    if (tjCompressFromYUVPlanes(handle, planes, width, strides, height, TJSAMP_422, &jpeg, &size, quality, 0) == 0)
        result = QByteArray(reinterpret_cast<const char*>(jpeg), int(size));
    else
        qCWarning(lcKcCapture) << "test card not encoded:" << tjGetErrorStr2(handle);
    // The bytes were copied into the result above, and the handle's error text was read while the
    // handle still existed.
    tjFree(jpeg);
    tjDestroy(handle);
    return result;
}

} // namespace KcCapture
