#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdlib>

// One named colour of a test picture, as Y, U, V bytes.
struct NamedColour
{
    const char* name;
    int y;
    int u;
    int v;
};

// Names the colour of each quadrant of a tightly packed I420 picture (top left, top right, bottom
// left, bottom right; "?" for none of palette) from points clear of the quadrant borders and of a
// band along the top edge; "none" for no picture.
inline QString quadrantNames(const unsigned char* i420, int width, int height, const QList<NamedColour>& palette)
{
    if (!i420 || width < 8 || height < 8)
        return QStringLiteral("none");
    const unsigned char* u = i420 + width * height;
    const unsigned char* v = u + (width / 2) * (height / 2);
    QStringList names;
    for (const QPoint p : {QPoint(width / 8, height * 3 / 8), QPoint(width * 7 / 8, height * 3 / 8),
                           QPoint(width / 8, height * 5 / 8), QPoint(width * 7 / 8, height * 5 / 8)}) {
        const int y = i420[p.y() * width + p.x()];
        const int c = (p.y() / 2) * (width / 2) + p.x() / 2;
        QString name = QStringLiteral("?");
        for (const NamedColour& k : palette) {
            if (std::abs(y - k.y) < 24 && std::abs(u[c] - k.u) < 24 && std::abs(v[c] - k.v) < 24)
                name = QLatin1String(k.name);
        }
        names.append(name);
    }
    return names.join(QLatin1Char(' '));
}
