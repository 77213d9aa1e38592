/*
 * Lays a fixed-size frameless window over a place on the screen and centres one supplied widget in
 * it; initUi() builds the layouts around that widget, so it runs once, before the cover is shown.
 */
#include "kccoverwidget.h"

#include "kcmessageconstants.h"
#include "kcwidgetscale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace KcMessageConstants;

KcCoverWidget::KcCoverWidget(double scale, QWidget* parent)
    : QDialog(parent)
    , m_scale(scale)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(KcWidgetScale::px(kCoverWidth, scale), KcWidgetScale::px(kCoverHeight, scale));
}

void KcCoverWidget::initUi(QWidget* widget)
{
    m_widget = widget;
    auto* frame = new QFrame(this);
    frame->setStyleSheet(QLatin1String(kCoverFrameStyle));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);
    auto* centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(widget, 0, Qt::AlignCenter);
}

void KcCoverWidget::showIndicatorWidget(QRect rect)
{
    // The constructor fixed the size, so Qt keeps it and takes only the position from rect.
    setGeometry(rect);
    show();
}
