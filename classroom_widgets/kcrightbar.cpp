/*
 * Builds a frameless window that stays on top, holding a picture and a count badge, and turns
 * mouse input into vertical moves and signals. The constructor only reads the scale and the first
 * screen's size; initWidget creates the children and has to run before a count can be shown. The
 * count and the docked side are kept as state, and placeBadge derives the badge position from
 * both. The mouse handlers share the press point: moving drags the bar, and releasing compares the
 * two points to report a flick or a click.
 */
#include "kcrightbar.h"

#include "kcclassroomwidgetconstants.h"

#include <kcwidgetscale.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace {

// Badge width and x at either edge (design pixels) by how many digits the count has.
struct BadgeLook
{
    int width;
    int leftX;
    int rightX;
};

// The widths and positions keep the badge's centre fixed while it grows. At the left edge 40 + 12,
// 38 + 14 and 34 + 18 all give 52; at the right edge 6 + 12, 4 + 14 and 0 + 18 all give 18. Change
// a width and its two x values together.
BadgeLook badgeLook(int count)
{
    if (count <= 9)
        return {24, 40, 6};
    if (count <= 99)
        return {28, 38, 4};
    return {36, 34, 0};
}

constexpr int kBadgeHeight = 24;
// Slightly under half the badge height: at scale 0.75 the radius is 8.25 against a half height of
// 9.
constexpr int kBadgeRadiusSmall = 11; // below scale 1.0
// Half of kBadgeHeight, so a one-digit badge, 24 by 24, is a full circle.
constexpr int kBadgeRadius = 12;
constexpr int kBadgeFontSize = 14;

} // namespace

KcRightBar::KcRightBar(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        m_screenWidth = screens.first()->geometry().width();
        m_screenHeight = screens.first()->geometry().height();
    } else {
        qWarning("KcRightBar: no screen; the bar will not move");
    }
}

void KcRightBar::initWidget()
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backwidget"));
    m_backWidget->setFixedSize(px(kRightBarBackWidth, m_scale), px(kRightBarBackHeight, m_scale));
    m_backWidget->setStyleSheet(QString::fromLatin1(kRightBarStyle).arg(QLatin1String(kRightBarPicture)));

    // The badge stays out of the layout because placeBadge positions it by hand. Being created
    // after the picture, it is drawn on top of it.
    m_badge = new QLabel(this);
    m_badge->setAlignment(Qt::AlignCenter);
    const double radius = (m_scale < 1.0 ? kBadgeRadiusSmall : kBadgeRadius) * m_scale;
    m_badge->setStyleSheet(QString::fromLatin1(kRightBarBadgeStyle)
                               .arg(styleNumber(radius), styleNumber(kBadgeFontSize * m_scale)));
    m_badge->hide();

    m_layout = new QHBoxLayout(this);
    // These margins suit the right edge, which matches m_dockedLeft starting as false.
    m_layout->setContentsMargins(px(kRightBarEdgeMargin, m_scale), px(kRightBarTopMargin, m_scale), 0,
                                 px(kRightBarTopMargin, m_scale));
    m_layout->setSpacing(0);
    m_layout->addWidget(m_backWidget);
}

void KcRightBar::setHandupNumbers(int n)
{
    // Stored before placeBadge runs, since that picks the badge position from m_count. A count
    // that arrives before initWidget is kept but not drawn by it.
    m_count = n;
    if (!m_badge) {
        qWarning("KcRightBar: count %d before initWidget", n);
        return;
    }
    if (n == 0) {
        m_badge->hide();
        return;
    }
    m_badge->setFixedSize(px(badgeLook(n).width, m_scale), px(kBadgeHeight, m_scale));
    placeBadge();
    m_badge->setText(QString::number(n));
    m_badge->show();
}

void KcRightBar::moveToLeft(bool left)
{
    // Remembered even before initWidget, so that placeBadge uses the right side later.
    m_dockedLeft = left;
    // The layout is the last object initWidget creates, so once it exists the badge does too.
    if (!m_layout)
        return;
    const int edge = px(kRightBarEdgeMargin, m_scale);
    const int top = px(kRightBarTopMargin, m_scale);
    if (left)
        m_layout->setContentsMargins(0, top, edge, 0);
    else
        m_layout->setContentsMargins(edge, top, 0, 0);
    if (m_badge->isVisible())
        placeBadge();
}

void KcRightBar::onClassOver()
{
    m_count = 0;
    if (m_badge)
        m_badge->hide();
}

void KcRightBar::slotRightBtnClicked()
{
    emit sigRightBtnClicked();
}

void KcRightBar::placeBadge()
{
    const BadgeLook look = badgeLook(m_count);
    m_badge->move(px(m_dockedLeft ? look.leftX : look.rightX, m_scale), 0);
}

void KcRightBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = event->pos();
        event->accept();
    }
    QWidget::mousePressEvent(event);
}

void KcRightBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        const double limit = m_screenHeight - kRightBarBottomSpace * m_scale;
        // Subtracting the press point inside the bar gives the bar's new top, which keeps the
        // grabbed spot under the cursor. A press 30 pixels down and a cursor at 430 put the top at
        // 400.
        const int y = event->globalPos().y() - m_pressPoint.y();
        // Outside this range the bar is not moved and stays at its last accepted height.
        if (y >= 0 && y <= limit) {
            // The bar stays glued to the nearer edge.
            const int x = m_screenWidth * 0.5 >= this->x() ? 0 : int(m_screenWidth - kRightBarRightX * m_scale);
            move(x, y);
        }
        event->accept();
    }
    QWidget::mouseMoveEvent(event);
}

void KcRightBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_releasePoint = event->pos();
    // The points are relative to the bar, and a drag does not follow the cursor sideways, so the x
    // difference is the sideways travel. The bar only reports the flick; changing sides is left to
    // the receiver, which can call moveToLeft.
    if (m_pressPoint.x() - m_releasePoint.x() >= kRightBarFlick)
        emit signalRightBtnPos(QLatin1String(kRightBarLeft));
    else if (m_releasePoint.x() - m_pressPoint.x() >= kRightBarFlick)
        emit signalRightBtnPos(QLatin1String(kRightBarRight));
    if (isVisible() && m_releasePoint == m_pressPoint)
        emit sigRightBtnClicked();
    QWidget::mouseReleaseEvent(event);
}
