/*
 * Covers a given rectangle with a frameless tool window whose single frame holds an indicator and
 * a text side by side. Showing places the window, starts the animation and then makes the window
 * visible; closing stops the animation before the window goes.
 */
#include "kcbusyindicatorwidget.h"

#include "cbusyindicator.h"
#include "kcmessageconstants.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace KcMessageConstants;

KcBusyIndicatorWidget::KcBusyIndicatorWidget(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QLatin1String(kDimStyle));

    auto* frame = new QFrame(this);
    frame->setStyleSheet(QLatin1String(kBusyFrameStyle));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);

    m_indicator = new CBusyIndicator(frame);
    m_text = new QLabel(QString::fromUtf8(kBusyText), frame);
    m_text->setStyleSheet(QLatin1String(kBusyTextStyle));
    auto* centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    // Equal stretches at both ends keep the indicator and the text together in the middle at any
    // width.
    centre->addStretch();
    centre->addWidget(m_indicator);
    centre->addWidget(m_text);
    centre->addStretch();
}

void KcBusyIndicatorWidget::showBusyIndicatorWidget(int x, int y, int w, int h)
{
    showBusyIndicatorWidget(QRect(x, y, w, h));
}

void KcBusyIndicatorWidget::showBusyIndicatorWidget(QRect rect)
{
    // The dialog is a window of its own, so rect is in screen coordinates, not those of the
    // parent.
    setGeometry(rect);
    m_indicator->startAnimation(); // starts at angle 0
    show();
}

void KcBusyIndicatorWidget::closeBusyIndicatorWidget()
{
    m_indicator->stopAnimation();
    close();
}

void KcBusyIndicatorWidget::setBusyInfo(QString text)
{
    m_text->setText(text);
}
