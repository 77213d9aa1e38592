/*
 * Shows a text on a picture in a frameless, translucent window that stays on top. Nothing is
 * counted here: the caller supplies each new text through setData().
 */
#include "kccounttimerwgt.h"

#include "kcclassroomwidgetconstants.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QPushButton>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;

KcCountTimerWgt::KcCountTimerWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timeButton = new QPushButton(this);
    m_timeButton->setFixedSize(px(kTimerWidth, scale), px(kTimerHeight, scale));
    // The picture fills %0 and the scaled font size %1, so the two arg calls must keep this order.
    m_timeButton->setStyleSheet(
        QString::fromLatin1(kTimerStyle).arg(QLatin1String(kTimerPicture)).arg(px(kTimerFontSize, scale)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_timeButton);
}

void KcCountTimerWgt::setData(QString text)
{
    m_timeButton->setText(text);
}
