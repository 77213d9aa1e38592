/*
 * Places a number badge over a push button as a child label outside any layout. The badge is
 * styled once in the constructor and starts hidden; setNumber then resizes, moves and fills it for
 * each new value.
 */
#include "kcspeakerlistbutton.h"

#include "kcclassroomwidgetconstants.h"

#include <kcwidgetscale.h>

#include <QLabel>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcSpeakerListButton::KcSpeakerListButton(double scale, QWidget* parent)
    : QPushButton(parent)
    , m_scale(scale)
{
    m_badge = new QLabel(this);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QString::fromLatin1(kListBadgeStyle)
                               .arg(styleNumber(kListBadgeRadius * scale), styleNumber(kListBadgeFontSize * scale)));
    m_badge->hide();
}

void KcSpeakerListButton::setNumber(int n)
{
    if (n == 0) {
        m_badge->hide();
        return;
    }
    // Width and x (design pixels) by how many digits the number has.
    const int width = n <= 9 ? 16 : n <= 99 ? 24 : 26;
    // The badge grows around nearly the same centre: 7 is 16 wide at 12 (centre 20), 42 is 24 wide
    // at 8 (centre 20), and 120 is 26 wide at 6 (centre 19).
    const int x = n <= 9 ? 12 : n <= 99 ? 8 : 6;
    m_badge->setFixedSize(px(width, m_scale), px(kListBadgeHeight, m_scale));
    m_badge->move(px(x, m_scale), px(kListBadgeY, m_scale));
    m_badge->setText(QString::number(n));
    m_badge->show();
}
