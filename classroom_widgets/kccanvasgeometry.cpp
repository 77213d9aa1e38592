/*
 * Computes canvas sizes in whole pixels from the screen size and the ratio, and centres the canvas
 * between equal bars.
 */
#include "kccanvasgeometry.h"

#include "kccanvaswindowconstants.h"

using namespace KcCanvasWindowConstants;

namespace {

// 16:9 across the screen's width; where that is taller than the screen, across its height.
QSize fittedWide(const QSize& screen)
{
    // 1920x1200 gives 1920x1080, as 1080 fits the height; 2560x1080 would need 1440, so the height
    // decides and gives 1920x1080.
    const int w = screen.width();
    const int h = screen.height();
    if (w * 9 / 16 <= h)
        return QSize(w, w * 9 / 16);
    return QSize(h * 16 / 9, h);
}

// 4:3 over the screen's height; where that is wider than the screen, over its width.
QSize fittedClassic(const QSize& screen)
{
    // 1920x1080 gives 1440x1080; 1080x1920 would need a width of 2560, so the width decides and
    // gives 1080x810.
    const int w = screen.width();
    const int h = screen.height();
    if (h * 4 / 3 <= w)
        return QSize(h * 4 / 3, h);
    return QSize(w, w * 3 / 4);
}

} // namespace

// Each bar is half of the space left over: a 1440x1080 canvas on 1920x1080 gets side bars of 240
// and top bars of 0.
KcCanvasGeometry::KcCanvasGeometry(const QSize& screen, const QString& ratio, const QSize& canvas)
    : m_ratio(ratio)
    , m_canvas(canvas)
    , m_sideBar((screen.width() - canvas.width()) / 2)
    , m_topBar((screen.height() - canvas.height()) / 2)
{
}

KcCanvasGeometry KcCanvasGeometry::forNetCanvas(const QSize& screen, bool isTeacher, const QString& ratio)
{
    const int w = screen.width();
    const int h = screen.height();
    if (isTeacher) {
        // Integer division lets near matches count: for 1366x768, 1366 * 9 / 16 is 768, so the
        // canvas takes the whole screen.
        if (w * 9 / 16 == h)
            return KcCanvasGeometry(screen, QLatin1String(kRatioWide), screen);
        if (w * 3 / 4 == h)
            return KcCanvasGeometry(screen, QLatin1String(kRatioClassic), screen);
        return KcCanvasGeometry(screen, QLatin1String(kRatioWide), fittedWide(screen));
    }
    if (ratio == QLatin1String(kRatioClassic))
        return KcCanvasGeometry(screen, ratio, fittedClassic(screen));
    return KcCanvasGeometry(screen, ratio, fittedWide(screen));
}

KcCanvasGeometry KcCanvasGeometry::forCanvasSize(const QSize& screen, const QSize& canvas)
{
    return KcCanvasGeometry(screen, QString(), canvas);
}
