/*
 * Paints a level as a row of bars, lit from the left. setVolume stores the level and requests a
 * repaint; paintEvent then builds the bar shapes as a clip and fills grey first, blue over it.
 */
#include "kcvolumnrule.h"

#include "kcdeviceadjustconstants.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRegion>

using namespace KcDeviceAdjustConstants;

KcVolumnRule::KcVolumnRule(QWidget* parent, double scale, const QColor& background)
    : QWidget(parent)
    , m_scale(scale)
    , m_background(background)
{
    setStyleSheet(QStringLiteral("border:0px"));
}

void KcVolumnRule::setVolume(int level)
{
    m_level = level;
    update();
}

void KcVolumnRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);

    // The bars are a mask: their outline clips the two fills below.
    QImage mask(size(), QImage::Format_ARGB32);
    mask.fill(m_background);
    {
        // The inner block ends this painter before the mask image is read.
        QPainter maskPainter(&mask);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        for (int k = 0; k < kMeterBars; ++k) {
            const QRect bar(int(kMeterBarStep * k * m_scale), 0, int(kMeterBarWidth * m_scale),
                            int(kMeterBarHeight * m_scale));
            maskPainter.drawRoundedRect(bar, kMeterRadiusX * m_scale, kMeterRadiusY * m_scale, Qt::AbsoluteSize);
        }
    }

    painter.setRenderHint(QPainter::Antialiasing);
    // The threshold turns dark pixels into the clip region, so the black bars count only against a
    // light background colour.
    painter.setClipRegion(QRegion(QBitmap::fromImage(mask, Qt::MonoOnly | Qt::ThresholdDither)));
    painter.fillRect(rect(), QColor(216, 216, 216));
    // The width follows the level, not whole bars, so the last lit bar may be partly blue; level 0
    // lights nothing.
    painter.fillRect(QRect(0, 0, int(m_level * kMeterPixelsPerLevel * m_scale), height()), QColor(145, 213, 255));
}
