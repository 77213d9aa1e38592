/*
 * Keeps the three planes as byte arrays, lends them out as a frame and measures what a conversion
 * wrote there. Both comparisons return text, so a test can print it as its failure message.
 * compareCard() works with averages and a tolerance because scaling and JPEG coding shift single
 * pixels, while compareOutside() demands exact values. The rotation moves the regions that are
 * measured; the expected colour is still read from the unrotated card.
 */
#include "testcardpicture.h"

#include <kctestcard.h>

#include <QPointF>
#include <QRectF>

#include <cmath>

namespace {

// Where a point of the card (as fractions of its size) lands in the rotated picture.
QPointF rotated(const QPointF& p, int rotation)
{
    // With y pointing down, (0.25, 0.25) goes to (0.75, 0.25) at 90, to (0.75, 0.75) at 180 and to
    // (0.25, 0.75) at 270.
    switch (rotation) {
    case 90:
        return {1.0 - p.y(), p.x()};
    case 180:
        return {1.0 - p.x(), 1.0 - p.y()};
    case 270:
        return {p.y(), 1.0 - p.x()};
    default:
        return p;
    }
}

// The region must not be empty and must lie inside the plane. QRect's bottom() and right() are
// inclusive, hence <= in the loops.
double mean(const QByteArray& plane, int stride, const QRect& region)
{
    double sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            sum += quint8(plane.at(y * stride + x));
    return sum / (region.width() * region.height());
}

} // namespace

// Width and height are meant to be even, as each chroma plane has half of both: 64x48 gives 3072
// luma bytes and 768 bytes per chroma plane.
TestCardPicture::TestCardPicture(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_y(width * height, 0)
    , m_u((width / 2) * (height / 2), 0)
    , m_v((width / 2) * (height / 2), 0)
{
}

// The frame points into the planes, so this object must outlive it. Rows follow each other without
// padding.
KcVideoFrame TestCardPicture::frame()
{
    KcVideoFrame f;
    f.width = m_width;
    f.height = m_height;
    f.yStride = m_width;
    f.uStride = m_width / 2;
    f.vStride = m_width / 2;
    f.yBuffer = reinterpret_cast<unsigned char*>(m_y.data());
    f.uBuffer = reinterpret_cast<unsigned char*>(m_u.data());
    f.vBuffer = reinterpret_cast<unsigned char*>(m_v.data());
    return f;
}

void TestCardPicture::fill(unsigned char y, unsigned char u, unsigned char v)
{
    m_y.fill(char(y));
    m_u.fill(char(u));
    m_v.fill(char(v));
}

// The joined copy does not change with later writes to the planes, so it can serve as a snapshot.
QByteArray TestCardPicture::bytes() const
{
    return m_y + m_u + m_v;
}

QString TestCardPicture::compareCard(const QRect& rect, int rotation, int cardWidth, int cardHeight,
                                     int tolerance) const
{
    QString differences;
    // The middle half of each quadrant: clear of the quadrant edges and of the counter band.
    for (const QRectF& quadrant : {QRectF(0.125, 0.125, 0.25, 0.25), QRectF(0.625, 0.125, 0.25, 0.25),
                                   QRectF(0.125, 0.625, 0.25, 0.25), QRectF(0.625, 0.625, 0.25, 0.25)}) {
        const QPointF cardPoint = quadrant.center();
        const KcCapture::KcYuv expected = KcCapture::KcTestCard::pixel(
            int(cardPoint.x() * cardWidth), int(cardPoint.y() * cardHeight), cardWidth, cardHeight, 0);
        // Rotation turns the top left corner into another one: at 90, (0.125, 0.125) and (0.375,
        // 0.375) become (0.875, 0.125) and (0.625, 0.375). normalized() makes the negative width
        // positive again.
        const QRectF at = QRectF(rotated(quadrant.topLeft(), rotation),
                                 rotated(quadrant.bottomRight(), rotation)).normalized();
        // For a rect 202 wide at column 219, a region starting at 0.625 begins at 219 + 126 = 345
        // and is 50 wide.
        const QRect luma(rect.x() + int(at.left() * rect.width()), rect.y() + int(at.top() * rect.height()),
                         int(at.width() * rect.width()), int(at.height() * rect.height()));
        const QRect chroma(luma.x() / 2, luma.y() / 2, luma.width() / 2, luma.height() / 2);
        const double got[] = {mean(m_y, m_width, luma), mean(m_u, m_width / 2, chroma),
                              mean(m_v, m_width / 2, chroma)};
        const int want[] = {expected.y, expected.u, expected.v};
        for (int plane = 0; plane < 3; ++plane) {
            if (std::abs(got[plane] - want[plane]) > tolerance)
                differences += QStringLiteral("quadrant at (%1,%2) plane %3: mean %4, card %5; ")
                                   .arg(cardPoint.x()).arg(cardPoint.y()).arg(plane)
                                   .arg(got[plane]).arg(want[plane]);
        }
    }
    return differences;
}

QString TestCardPicture::compareOutside(const QRect& rect, unsigned char y, unsigned char uv) const
{
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; ++col)
            if (!rect.contains(col, row) && quint8(m_y.at(row * m_width + col)) != y)
                return QStringLiteral("luma %1 at (%2,%3)").arg(quint8(m_y.at(row * m_width + col))).arg(col).arg(row);
    for (int row = 0; row < m_height / 2; ++row) {
        const bool rowOutside = 2 * row + 1 < rect.top() || 2 * row > rect.bottom();
        for (int col = 0; col < m_width / 2; ++col) {
            // A chroma sample covers two columns and counts as outside only when both are. With a
            // left edge of 219, sample 109 covers 218 and 219 and is skipped, while 108 is
            // checked.
            const bool outside = rowOutside || 2 * col + 1 < rect.left() || 2 * col > rect.right();
            const int i = row * (m_width / 2) + col;
            if (outside && (quint8(m_u.at(i)) != uv || quint8(m_v.at(i)) != uv))
                return QStringLiteral("chroma %1/%2 at (%3,%4)").arg(quint8(m_u.at(i))).arg(quint8(m_v.at(i))).arg(col).arg(row);
        }
    }
    return QString();
}
