#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <algorithm>

// Design pixels to screen pixels for the widgets of this library.
namespace KcWidgetScale {

// The application property "scalefactor"; 1.0 while the configuration has not set it, so that a
// widget made early (or in a test) keeps its design size instead of collapsing to nothing.
inline double appScaleFactor()
{
    bool ok = false;
    const double scale = qApp ? QCoreApplication::instance()->property("scalefactor").toDouble(&ok) : 0.0;
    return ok && scale > 0.0 ? scale : 1.0;
}

// A design size times the factor, truncated to whole pixels.
inline int px(double design, double scale)
{
    return int(design * scale);
}

// A design size times the factor, at least one pixel (the toast's rule).
inline int pxAtLeastOne(double design, double scale)
{
    return int(std::max(1.0, design * scale));
}

// A value for a "%1px" placeholder of a style sheet: general format, six significant digits.
inline QString styleNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace KcWidgetScale
