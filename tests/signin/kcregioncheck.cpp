/*
 * Redraws a label or push button offscreen with the text a test expects and compares that drawing
 * with the widget's place in a screenshot. Both public checks copy the look of the original onto a
 * fresh widget and hand the pair to one comparison, which cuts the region out of the shot, paints
 * the fresh widget on the same background colour and counts the pixels that disagree. An empty
 * string means a match, any other string is the reason for a test's failure message.
 */
#include "kcregioncheck.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cstdlib>

namespace {

// A pixel differs when one channel is this far off: past antialiasing noise, short of any ink.
constexpr int kChannelTolerance = 48;
// Share of the region allowed to differ (rounded corners, a caret).
constexpr double kAllowedMismatch = 0.02;
// The expected drawing must hold at least this much ink, or a blank region would pass.
constexpr int kMinInkPixels = 20;

bool differs(QRgb a, QRgb b)
{
    // The limit itself still passes: 100 against 148 counts as equal, 100 against 149 differs.
    return std::abs(qRed(a) - qRed(b)) > kChannelTolerance || std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance
            || std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance;
}

} // namespace

KcRegionCheck::KcRegionCheck(const QImage& shot, QWidget* root)
    : m_shot(shot.convertToFormat(QImage::Format_RGB32))
    , m_root(root)
{
}

QRect KcRegionCheck::regionOf(QWidget* widget) const
{
    // mapTo() needs m_root to be an ancestor of the widget.
    return QRect(widget->mapTo(m_root, QPoint(0, 0)), widget->size());
}

QString KcRegionCheck::label(QWidget* widget, const QString& expectedText) const
{
    auto* original = qobject_cast<QLabel*>(widget);
    if (!original)
        return QStringLiteral("no label");
    QLabel fresh;
    fresh.setStyleSheet(original->styleSheet());
    fresh.setAlignment(original->alignment());
    fresh.setWordWrap(original->wordWrap());
    // The text comes from the caller, not from the original, so a label holding the wrong text is
    // caught.
    fresh.setText(expectedText);
    return compare(original, &fresh);
}

QString KcRegionCheck::button(QWidget* widget, const QString& expectedText) const
{
    auto* original = qobject_cast<QPushButton*>(widget);
    if (!original)
        return QStringLiteral("no button");
    QPushButton fresh;
    // Style sheet rules that select by object name match the fresh button only if it bears the
    // same name.
    fresh.setObjectName(original->objectName());
    fresh.setStyleSheet(original->styleSheet());
    fresh.setEnabled(original->isEnabled());
    fresh.setText(expectedText);
    return compare(original, &fresh);
}

QString KcRegionCheck::compare(QWidget* widget, QWidget* fresh) const
{
    const QRect region = regionOf(widget);
    if (!m_shot.rect().contains(region))
        return QStringLiteral("the widget lies outside the screenshot");
    const QImage actual = m_shot.copy(region);

    // The expected drawing on the background the screenshot has around the widget.
    const QRgb background = actual.pixel(0, 0);
    // The size is fixed before rendering so that alignment and wrapping work in the same rectangle
    // as the original's.
    fresh->setFixedSize(region.size());
    fresh->ensurePolished();
    QImage expected(region.size(), QImage::Format_RGB32);
    expected.fill(background);
    // Without the DrawWindowBackground flag the filled colour stays wherever the widget paints
    // nothing itself.
    fresh->render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);

    int ink = 0;
    int mismatched = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            ink += differs(want, background) ? 1 : 0;
            mismatched += differs(want, actual.pixel(x, y)) ? 1 : 0;
        }
    }
    // Tested before the share, because a blank drawing on a blank region has no mismatches and
    // would pass.
    if (ink < kMinInkPixels)
        return QStringLiteral("the expected drawing is blank");
    // A region of 100x40 has 4000 pixels: 80 mismatches give 0.02 and pass, 81 fail.
    const double share = double(mismatched) / double(region.width() * region.height());
    if (share > kAllowedMismatch) {
        return QStringLiteral("%1 of %2 pixels at (%3,%4) %5x%6 differ from the expected drawing")
                .arg(mismatched)
                .arg(region.width() * region.height())
                .arg(region.x())
                .arg(region.y())
                .arg(region.width())
                .arg(region.height());
    }
    return QString();
}
