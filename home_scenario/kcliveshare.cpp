/*
 * Shows a modal dialog that plays a loading animation for one second and then a QR code of the
 * share link. The constructor starts the timer, setShareId makes the picture, and slotTimeout puts
 * it on the label, so setShareId has to run before the timer fires. A press inside the QR frame
 * hides this dialog and opens the enlarged view as its child. From then on the dialog lives on
 * hidden until that view's close button or a kick-off closes it.
 */
#include "kcliveshare.h"

#include "kcliveshareconstants.h"
#include "kcliveshareenlarge.h"
#include "kcqrpixmap.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcLiveShareConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcLiveShare::KcLiveShare(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
    , m_shadowMargin(px(kShadowMargin, scale))
    , m_radius(px(kCornerRadius, scale))
{
    // The dialog deletes itself on close, so it has to be created with new, and a pointer to it
    // must not be used once it has closed.
    setObjectName(QStringLiteral("KcLiveShare"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Leaves the area around the card transparent; the card and its shadow are drawn in
    // paintEvent.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(px(kDialogWidth, m_scale), px(kDialogHeight, m_scale));
    // The timer repeats by default; slotTimeout stops it after the first tick.
    m_timer.setInterval(kLoadingMs);
    connect(&m_timer, &QTimer::timeout, this, &KcLiveShare::slotTimeout);
    m_timer.start();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(px(kTitleLeft, m_scale), px(kTitleTop, m_scale), px(kTitleRight, m_scale), 0);
    // The text key is looked up in the QObject translation context. A plain tr() would search
    // under this class's name instead.
    auto* title = new QLabel(QObject::tr("ID_LIVE_SHARE"), this);
    title->setObjectName(QStringLiteral("sharelbl"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setFixedHeight(px(kLabelHeight, m_scale));
    title->setStyleSheet(QString::fromLatin1(kShareLabelStyle).arg(styleNumber(kTitleFont * m_scale)));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("shareClose"));
    closeButton->setFixedSize(px(kCloseWidth, m_scale), px(kCloseHeight, m_scale));
    closeButton->setStyleSheet(QLatin1String(kCloseStyle));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    m_qrFrame = new QFrame(this);
    m_qrFrame->setObjectName(QStringLiteral("qrFrame"));
    m_qrFrame->setStyleSheet(QString::fromLatin1(kFrameStyle).arg(styleNumber(kFrameMargin * m_scale)));
    // The frame has no click signal, so eventFilter watches its mouse presses.
    m_qrFrame->installEventFilter(this);
    auto* inner = new QVBoxLayout(m_qrFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addSpacing(px(kQrTopGap, m_scale));
    m_qrLabel = new QLabel(m_qrFrame);
    m_qrLabel->setObjectName(QStringLiteral("imageBtn"));
    m_qrLabel->setAlignment(Qt::AlignCenter);
    m_qrLabel->setFixedSize(px(kQrSide, m_scale), px(kQrSide, m_scale));
    m_loading = new QMovie(QLatin1String(kLoadingMovie), QByteArray(), this);
    m_loading->setScaledSize(QSize(px(kLoadingSide, m_scale), px(kLoadingSide, m_scale)));
    m_qrLabel->setMovie(m_loading);
    m_loading->start();
    inner->addWidget(m_qrLabel, 0, Qt::AlignHCenter);
    inner->addSpacing(px(kCaptionGap, m_scale));
    m_caption = new QLabel(QObject::tr("ID_CREATE_QR"), m_qrFrame);
    m_caption->setObjectName(QStringLiteral("sharelbl"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFixedHeight(px(kLabelHeight, m_scale));
    m_caption->setStyleSheet(QString::fromLatin1(kShareLabelStyle).arg(styleNumber(kCaptionFont * m_scale)));
    inner->addWidget(m_caption);
    inner->addSpacing(px(kHintGap, m_scale));
    m_hint = new QLabel(QObject::tr("ID_QR_CLICK_ENLARGE"), m_qrFrame);
    m_hint->setObjectName(QStringLiteral("cliclQR"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setFixedHeight(px(kLabelHeight, m_scale));
    m_hint->setStyleSheet(QString::fromLatin1(kHintStyle).arg(styleNumber(kHintFont * m_scale)));
    // A hidden widget takes no room in the layout; the hint appears together with the code.
    m_hint->hide();
    inner->addWidget(m_hint);
    inner->addStretch(1);
    column->addWidget(m_qrFrame, 1);
}

// The id is appended directly to the application's link prefix, and an unset property counts as an
// empty prefix. A call after the timeout changes what the enlarged view receives, but not the
// small label, which is filled once.
void KcLiveShare::setShareId(const QString& scId)
{
    m_qrPixmap = makeQrPixmap(qApp->property(kUrlProperty).toString() + scId);
}

void KcLiveShare::slotTimeout()
{
    m_timer.stop();
    m_loading->stop();
    const int side = px(kQrSide, m_scale);
    m_qrLabel->setMovie(nullptr);
    // Scaling a null pixmap makes Qt print a warning, so a failed code is passed on as it is and
    // the label stays empty.
    m_qrLabel->setPixmap(m_qrPixmap.isNull() ? m_qrPixmap : m_qrPixmap.scaled(side, side, Qt::IgnoreAspectRatio));
    m_caption->setText(QObject::tr("ID_QR_SCAN"));
    m_hint->show();
}

// The labels inside the frame ignore mouse presses, so Qt passes these up to the frame and a click
// on the picture arrives here too. Returning true ends the event, which keeps the press from also
// starting a drag in mousePressEvent.
bool KcLiveShare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_qrFrame && event->type() == QEvent::MouseButtonPress) {
        hide();
        m_enlarged = true;
        openEnlarged();
        return true;
    }
    return false;
}

// The view is handed the unscaled pixmap, so it enlarges the original rather than the small
// label's copy. Its close signal has to reach onCloseClick, because this dialog is only hidden and
// would otherwise stay in memory.
void KcLiveShare::openEnlarged()
{
    auto* enlarged = new KcLiveShareEnlarge(this, m_scale);
    connect(enlarged, &KcLiveShareEnlarge::signalCloseClicked, this, &KcLiveShare::onCloseClick);
    connect(this, &KcLiveShare::signalOnUserKickOff, enlarged, &QWidget::close);
    enlarged->setQrPixmap(m_qrPixmap);
    enlarged->show();
}

void KcLiveShare::onCloseClick()
{
    close();
}

// Deletion on close is deferred to the event loop, so the object still exists when the signal goes
// out. That signal closes an enlarged view if one is open.
void KcLiveShare::slotOnUserKickOff()
{
    close();
    emit signalOnUserKickOff();
}

void KcLiveShare::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = m_shadowMargin;
    QPainterPath card;
    card.setFillRule(Qt::WindingFill);
    card.addRoundedRect(QRectF(m, m, width() - 2 * m, height() - 2 * m), m_radius, m_radius);
    painter.fillPath(card, Qt::white);
    // Draws one outline per pixel of margin, from the card's edge outwards. With a margin of 4 the
    // insets run 4, 3, 2, 1 with alphas 40, 30, 20, 10. qMax matters for larger scales: at a
    // margin of 6 the last step would give -10, which is no valid alpha.
    for (int i = 0; i < m; ++i) {
        const int inset = m - i;
        painter.setPen(QColor(0, 0, 0, qMax(0, kShadowAlphaStart - kShadowAlphaStep * i)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), m_radius, m_radius);
    }
}

void KcLiveShare::mousePressEvent(QMouseEvent* event)
{
    // Once the enlarged view has been opened, dragging stays off; m_enlarged is not reset.
    if (m_enlarged)
        return;
    m_pressed = true;
    m_pressPos = event->pos();
    QWidget::mousePressEvent(event);
}

void KcLiveShare::mouseMoveEvent(QMouseEvent* event)
{
    if (m_enlarged)
        return;
    // m_pressPos is relative to the window's corner, so subtracting it keeps the grabbed point
    // under the cursor. A press at (50, 10) followed by a move to (300, 200) on the screen puts
    // the corner at (250, 190).
    if (m_pressed)
        move(event->globalPos() - m_pressPos);
    QWidget::mouseMoveEvent(event);
}

void KcLiveShare::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_enlarged)
        return;
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
