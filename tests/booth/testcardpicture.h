#pragma once

#include <kcvideoframe.h>

#include <QByteArray>
#include <QRect>
#include <QString>

// An I420 destination picture for the booth's conversion, with its own planes, and the check of
// what was converted into it against the synthetic cameras' test card.
class TestCardPicture
{
public:
    TestCardPicture(int width, int height);

    KcVideoFrame frame();
    void fill(unsigned char y, unsigned char u, unsigned char v);
    QByteArray bytes() const;

    // Empty when the test card, taken at cardWidth x cardHeight and rotated clockwise by rotation,
    // lies scaled in rect: the mean of the middle of each quadrant matches the card's colour within
    // tolerance. Otherwise what differs.
    QString compareCard(const QRect& rect, int rotation, int cardWidth, int cardHeight,
                        int tolerance = 6) const;
    // Empty when every pixel outside rect (luma, and chroma wholly outside it) has these values.
    QString compareOutside(const QRect& rect, unsigned char y, unsigned char uv) const;

private:
    int m_width;
    int m_height;
    QByteArray m_y;
    QByteArray m_u;
    QByteArray m_v;
};
