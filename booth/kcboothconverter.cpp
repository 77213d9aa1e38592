/*
 * A captured sample becomes an I420 picture of the caller's size by decoding, turning and scaling,
 * and convert() drives these steps while holding the mutex that setFormat() also takes. A
 * destination of exactly the captured size is decoded into directly. Otherwise the sample goes
 * into m_decoded, is turned into m_rotated when a rotation is set, and is scaled from there into
 * the destination. setFormat() has to come first because it sizes both buffers.
 */
#include "kcboothconverter.h"

#include "kcboothconstants.h"
#include "kcboothlog.h"

#include <kccapture.h>

#include <libyuv/convert.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>

#include <cstring>

namespace {

// Rounds up because I420 keeps a chroma column or row for a last odd luma one: 5 luma columns need
// 3 chroma columns.
int half(int size)
{
    return (size + 1) / 2;
}

// A zero or negative row count writes nothing, so callers need no check for a missing bar. Only
// width bytes of each row are touched, leaving stride padding alone.
void fillRows(std::uint8_t* plane, int stride, int firstRow, int rows, int width, std::uint8_t value)
{
    for (int row = firstRow; row < firstRow + rows; ++row)
        std::memset(plane + qint64(row) * stride, value, size_t(width));
}

libyuv::RotationMode rotationMode(int degrees)
{
    switch (degrees) {
    case 90:
        return libyuv::kRotate90;
    case 180:
        return libyuv::kRotate180;
    case 270:
        return libyuv::kRotate270;
    default:
        return libyuv::kRotate0;
    }
}

} // namespace

KcBoothConverter::KcBoothConverter() = default;

void KcBoothConverter::setFormat(int width, int height, std::uint32_t fourcc)
{
    QMutexLocker locker(&m_mutex);
    m_width = width;
    m_height = height;
    m_fourcc = fourcc;
    m_warned = false;
    // Room for a packed I420 picture of the format in either orientation.
    const size_t bytes = size_t(width) * size_t(height) * 2;
    m_decoded.assign(bytes, 0);
    m_rotated.assign(bytes, 0);
    // A zero side keeps convert() returning -1, which also keeps decode() from dividing by a zero
    // m_height.
    m_formatKnown = width > 0 && height > 0;
}

void KcBoothConverter::setRotation(int degrees)
{
    // Takes no lock, so the caller does not wait for a running conversion.
    m_rotation.store(degrees);
}

int KcBoothConverter::rotation() const
{
    return m_rotation.load();
}

int KcBoothConverter::convert(const void* src, int len, const KcVideoFrame& dst)
{
    QMutexLocker locker(&m_mutex);
    if (!m_formatKnown)
        return -1;
    if (!src || len <= 0 || !dst.yBuffer || !dst.uBuffer || !dst.vBuffer || dst.width <= 0
        || dst.height <= 0) {
        qCWarning(lcKcBooth) << "convert: no sample or no destination picture" << len << dst.width
                             << dst.height;
        return -1;
    }
    const auto* sample = static_cast<const std::uint8_t*>(src);

    // Tested before the rotation is read, so a destination of this size gets the picture unturned.
    // The result of decode() is not passed on: 0 is returned even when the destination kept its
    // old content.
    if (dst.width == m_width && dst.height == m_height) {
        decode(sample, len, {dst.yBuffer, dst.uBuffer, dst.vBuffer, dst.yStride, dst.uStride, dst.vStride});
        return 0;
    }
    if (m_decoded.empty() || m_rotated.empty())
        return -1;

    // Read once, because the covering size, the plane layout and the rotation mode must all come
    // from the same angle even if setRotation() runs meanwhile.
    const int degrees = m_rotation.load();
    const bool sideways = degrees == 90 || degrees == 270;
    Planes decoded = packed(m_decoded, m_width, m_height);
    QSize size(m_width, m_height);
    const bool known = m_fourcc == KcCapture::FourCC_MJPG || m_fourcc == KcCapture::FourCC_YUY2;
    if (known) {
        size = decodeCovering(sample, len, decoded, dst, degrees);
        if (size.isEmpty())
            return 0; // the destination keeps its picture
        // Plane offsets depend on the size, so they are worked out again for what was decoded: U
        // starts at byte 129600 for 480x270, but at 2073600 for 1920x1080.
        decoded = packed(m_decoded, size.width(), size.height());
    }
    const int width = size.width();
    const int height = size.height();

    if (degrees == 0) {
        libyuv::I420Scale(decoded.y, decoded.yStride, decoded.u, decoded.uStride, decoded.v,
                          decoded.vStride, width, height, dst.yBuffer, dst.yStride, dst.uBuffer,
                          dst.uStride, dst.vBuffer, dst.vStride, dst.width, dst.height,
                          libyuv::kFilterLinear);
        return 0;
    }
    const Planes rotated = sideways ? packed(m_rotated, height, width) : packed(m_rotated, width, height);
    libyuv::I420Rotate(decoded.y, decoded.yStride, decoded.u, decoded.uStride, decoded.v,
                       decoded.vStride, rotated.y, rotated.yStride, rotated.u, rotated.uStride,
                       rotated.v, rotated.vStride, width, height, rotationMode(degrees));
    // A half turn is stretched over the whole destination like an unturned picture; a quarter turn
    // is fitted instead.
    if (sideways) {
        fitRotated(rotated, QSize(height, width), dst);
    } else {
        libyuv::I420Scale(rotated.y, rotated.yStride, rotated.u, rotated.uStride, rotated.v,
                          rotated.vStride, width, height, dst.yBuffer, dst.yStride, dst.uBuffer,
                          dst.uStride, dst.vBuffer, dst.vStride, dst.width, dst.height,
                          libyuv::kFilterLinear);
    }
    return 0;
}

KcBoothConverter::Planes KcBoothConverter::packed(std::vector<std::uint8_t>& buffer, int width,
                                                  int height)
{
    std::uint8_t* y = buffer.data();
    std::uint8_t* u = y + qint64(width) * height;
    std::uint8_t* v = u + qint64(half(width)) * half(height);
    return {y, u, v, width, half(width), half(width)};
}

bool KcBoothConverter::decode(const std::uint8_t* src, int len, const Planes& to)
{
    if (m_fourcc == KcCapture::FourCC_MJPG) {
        // libyuv writes nothing when the JPEG is damaged or of another size.
        if (libyuv::MJPGToI420(src, size_t(len), to.y, to.yStride, to.u, to.uStride, to.v,
                               to.vStride, m_width, m_height, m_width, m_height)
            == 0)
            return true;
        warnOnce("a sample that is no JPEG picture of the captured size");
        return false;
    }
    if (m_fourcc == KcCapture::FourCC_YUY2) {
        // Rows may be padded if all are padded equally: 640x480 with 614400 bytes gives a stride
        // of 1280. With 640000 bytes the stride would be 1333, 1333 * 480 is only 639840, and the
        // sample is refused.
        const int stride = len / m_height;
        if (stride < m_width * 2 || qint64(stride) * m_height != len) {
            warnOnce("a YUY2 sample whose length does not fit the captured size");
            return false;
        }
        libyuv::YUY2ToI420(src, stride, to.y, to.yStride, to.u, to.uStride, to.v, to.vStride,
                           m_width, m_height);
        return true;
    }
    return false; // another FourCC: nothing to decode
}

QSize KcBoothConverter::decodeCovering(const std::uint8_t* src, int len, const Planes& to,
                                       const KcVideoFrame& dst, int degrees)
{
    const bool sideways = degrees == 90 || degrees == 270;
    // The destination sides are swapped for a quarter turn, since covering is judged before
    // turning. A 1920x1080 JPEG for a 480x270 picture is decoded at 480x270 unturned, but at
    // 960x540 when turned by 90, where 270x480 has to be covered.
    const QSize size = m_fourcc == KcCapture::FourCC_MJPG
        ? KcScaledJpegDecoder::reducedSize(m_width, m_height, sideways ? dst.height : dst.width,
                                           sideways ? dst.width : dst.height)
        : QSize(m_width, m_height);
    if (size == QSize(m_width, m_height))
        return decode(src, len, to) ? size : QSize();

    KcVideoFrame reduced;
    reduced.width = size.width();
    reduced.height = size.height();
    // These planes share m_decoded with the captured-size layout in to, so the full decode below
    // overwrites whatever a failed reduced decode left here.
    const Planes planes = packed(m_decoded, size.width(), size.height());
    reduced.yBuffer = planes.y;
    reduced.uBuffer = planes.u;
    reduced.vBuffer = planes.v;
    reduced.yStride = planes.yStride;
    reduced.uStride = planes.uStride;
    reduced.vStride = planes.vStride;
    if (m_jpeg.decode(src, len, m_width, m_height, size, reduced))
        return size;
    // A layout the reduced path does not take (grey, 4:1:1, ...) or a damaged sample: the full
    // decode decides, and warns.
    return decode(src, len, to) ? QSize(m_width, m_height) : QSize();
}

void KcBoothConverter::fitRotated(const Planes& from, const QSize& fromSize, const KcVideoFrame& dst)
{
    // The rotated picture keeps its aspect ratio, centred.
    const int fromWidth = fromSize.width();
    const int fromHeight = fromSize.height();
    // Cross-multiplying compares the aspect ratios without rounding. 540x960 into 480x270 gives
    // 145800 < 460800, so the picture becomes 270 * 540 / 960 = 151 wide and starts at column 164.
    if (qint64(dst.height) * fromWidth < qint64(dst.width) * fromHeight) {
        // Narrower than the destination: full height, the side columns stay as they are.
        const int width = int(qint64(dst.height) * fromWidth / fromHeight);
        const int x = (dst.width - width) / 2;
        libyuv::I420Scale(from.y, from.yStride, from.u, from.uStride, from.v, from.vStride,
                          fromWidth, fromHeight, dst.yBuffer + x, dst.yStride,
                          dst.uBuffer + x / 2, dst.uStride, dst.vBuffer + x / 2, dst.vStride,
                          width, dst.height, libyuv::kFilterLinear);
        return;
    }
    // Full width; black bars above and below.
    const int height = int(qint64(dst.width) * fromHeight / fromWidth);
    // For 540x960 into 270x600 the height is 480 and y is 60, so luma rows 0 to 59 and 540 to 599
    // turn black; chroma rows 0 to 29 and 270 to 299 follow.
    const int y = (dst.height - height) / 2;
    libyuv::I420Scale(from.y, from.yStride, from.u, from.uStride, from.v, from.vStride, fromWidth,
                      fromHeight, dst.yBuffer + qint64(y) * dst.yStride, dst.yStride,
                      dst.uBuffer + qint64(y / 2) * dst.uStride, dst.uStride,
                      dst.vBuffer + qint64(y / 2) * dst.vStride, dst.vStride, dst.width, height,
                      libyuv::kFilterLinear);
    using namespace KcBoothConstants;
    fillRows(dst.yBuffer, dst.yStride, 0, y, dst.width, kBlackY);
    fillRows(dst.yBuffer, dst.yStride, y + height, dst.height - y - height, dst.width, kBlackY);
    const int chromaTop = y / 2;
    const int chromaBelow = chromaTop + half(height);
    const int chromaRows = half(dst.height);
    for (std::uint8_t* plane : {dst.uBuffer, dst.vBuffer}) {
        const int stride = plane == dst.uBuffer ? dst.uStride : dst.vStride;
        fillRows(plane, stride, 0, chromaTop, half(dst.width), kBlackUV);
        fillRows(plane, stride, chromaBelow, chromaRows - chromaBelow, half(dst.width), kBlackUV);
    }
}

// Runs with the mutex held by convert(), which guards m_warned; setFormat() clears the flag so
// that a new format may warn again.
void KcBoothConverter::warnOnce(const char* what)
{
    if (m_warned)
        return;
    m_warned = true;
    qCWarning(lcKcBooth) << "convert: left unconverted:" << what;
}
