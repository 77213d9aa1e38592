#pragma once

#include <QByteArray>
#include <QImage>

// A QR code as a black-on-white picture: each module a square of modulePixels, with the
// standard quiet zone of four modules around it. A null image when the text cannot be encoded.
namespace KcQrPicture {

constexpr int QuietZoneModules = 4;

QImage make(const QByteArray& text, int modulePixels);

} // namespace KcQrPicture
