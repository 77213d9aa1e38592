#pragma once

#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <QtTest>

// Screenshots of shown windows, kept as CI artifacts in the build's tests/artifacts folder.
namespace PageShot {

inline QString artifactsDir()
{
    const QString dir = QStringLiteral(KC_BIN_DIR "/../tests/artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// What the window shows once laid out and painted; saved under name. Null when it never showed.
inline QImage take(QWidget* window, const QString& name)
{
    if (!QTest::qWaitForWindowExposed(window))
        return QImage();
    QTest::qWait(200); // one round of layout and painting
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QDir(artifactsDir()).filePath(name));
    return shot;
}

// How many pixels of rect (in the shot) have about the colour (each channel within 24).
inline int pixelsLike(const QImage& shot, const QRect& rect, const QColor& colour)
{
    int count = 0;
    const QRect area = rect.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) <= 24 && qAbs(pixel.green() - colour.green()) <= 24
                && qAbs(pixel.blue() - colour.blue()) <= 24 && pixel.alpha() > 200)
                ++count;
        }
    }
    return count;
}

// The place of a descendant in its window's shot.
inline QRect placeIn(QWidget* window, QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace PageShot
