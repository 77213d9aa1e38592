/*
 * Encodes text with libqrencode and draws the resulting modules as square blocks into an image,
 * which is returned as a pixmap.
 */
#include "kcqrpixmap.h"

#include <QDebug>
#include <QImage>

#include <qrencode.h>

namespace {
// A version 2 code has 25 modules a side and so becomes 125 x 125 pixels.
constexpr int kModulePixels = 5;
// The library moves to a larger version when the text needs it.
constexpr int kMinimumVersion = 2;
} // namespace

QPixmap makeQrPixmap(const QString& text)
{
    // The named array keeps the bytes alive during the encoding call.
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString(bytes.constData(), kMinimumVersion, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        qWarning() << "QR code: a text of" << bytes.size() << "bytes cannot be encoded";
        return QPixmap();
    }
    const int n = code->width;
    QImage image(n * kModulePixels, n * kModulePixels, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Only the lowest bit of a module's byte holds its colour; the others carry
            // information about its role.
            const bool dark = code->data[y * n + x] & 1;
            const QRgb colour = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (int dy = 0; dy < kModulePixels; ++dy) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y * kModulePixels + dy));
                std::fill(line + x * kModulePixels, line + (x + 1) * kModulePixels, colour);
            }
        }
    }
    // The library allocated the code, so it has to be released through the library as well.
    QRcode_free(code);
    return QPixmap::fromImage(image);
}
