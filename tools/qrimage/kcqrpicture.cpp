/*
 * Encodes the bytes with libqrencode and paints the dark modules as black squares on a white
 * image.
 */
#include "kcqrpicture.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace KcQrPicture {

QImage make(const QByteArray& text, int modulePixels)
{
    if (text.isEmpty() || modulePixels <= 0)
        return QImage();
    // Version 0 lets the library choose the symbol size; the deleter frees the code on each return
    // path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return QImage();

    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at 8 pixels give (21 + 8) * 8 = 232.
    const int side = (modules + 2 * QuietZoneModules) * modulePixels;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each byte tells a dark module.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + QuietZoneModules) * modulePixels, (y + QuietZoneModules) * modulePixels,
                                 modulePixels, modulePixels, Qt::black);
        }
    }
    return picture;
}

} // namespace KcQrPicture
