/*
 * Covers the primary screen with a half-transparent layer that carries a white card with the QR
 * code and a close button below it. The constructor fixes all sizes from the screen as it is at
 * that moment, and setQrPixmap then supplies the picture. The close button reports through
 * signalCloseClicked so that the opener can close too, while a plain close() from outside sends no
 * such signal.
 */
#include "kcliveshareenlarge.h"

#include "kcliveshareconstants.h"
#include "kcwidgetscale.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace KcLiveShareConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcLiveShareEnlarge::KcLiveShareEnlarge(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("KcLiveShareEnlarge"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen() is null when no screen is available; the fixed size then keeps the layout
    // arithmetic valid.
    m_screenRect = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    setFixedSize(m_screenRect.size());
    move(m_screenRect.topLeft());

    // The window itself has a transparent background, so this child supplies the grey tint. Its
    // alpha of 100 out of 255 lets the desktop show through.
    auto* overlay = new QFrame(this);
    overlay->setFixedSize(size());
    overlay->setStyleSheet(QLatin1String(kOverlayStyle));

    const int cardSide = px(kCardSide, m_scale);
    auto* card = new QFrame(overlay);
    card->setFixedSize(cardSide, cardSide);
    // QLabel derives from QFrame, so this rule also reaches the labels inside the card and
    // overrides the overlay's grey for them.
    card->setStyleSheet(QString::fromLatin1(kCardStyle).arg(styleNumber(kCardRadius * m_scale)));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(px(kCardShadowBlur, m_scale));
    // The card takes ownership of the effect, and a widget can hold only one at a time.
    card->setGraphicsEffect(shadow);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, px(kCardTopMargin, m_scale), 0, px(kCardBottomMargin, m_scale));
    cardColumn->setSpacing(0);
    m_qrLabel = new QLabel(card);
    m_qrLabel->setObjectName(QStringLiteral("imageBtn"));
    m_qrLabel->setFixedSize(px(kEnlargedQrSide, m_scale), px(kEnlargedQrSide, m_scale));
    cardColumn->addWidget(m_qrLabel, 0, Qt::AlignHCenter);
    cardColumn->addSpacing(px(kEnlargedCaptionGap, m_scale));
    auto* caption = new QLabel(QObject::tr("ID_QR_SCAN"), card);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFixedSize(px(kEnlargedCaptionWidth, m_scale), px(kEnlargedCaptionHeight, m_scale));
    caption->setStyleSheet(QString::fromLatin1(kEnlargedCaptionStyle).arg(styleNumber(kEnlargedCaptionFont * m_scale)));
    cardColumn->addWidget(caption, 0, Qt::AlignHCenter);

    auto* bar = new QWidget(overlay);
    bar->setFixedSize(px(kCloseBarWidth, m_scale), px(kCloseBarHeight, m_scale));
    bar->setStyleSheet(QLatin1String(kCloseBarStyle));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto* closeButton = new QPushButton(bar);
    closeButton->setObjectName(QStringLiteral("qrClose"));
    closeButton->setFixedSize(px(kCloseBarHeight, m_scale), px(kCloseBarHeight, m_scale));
    // The two-argument arg() fills %1 with the radius and %2 with the image path in one pass.
    closeButton->setStyleSheet(QString::fromLatin1(kEnlargedCloseStyle)
                                   .arg(styleNumber(kCloseRadius * m_scale), QLatin1String(kEnlargedCloseImage)));
    connect(closeButton, &QPushButton::clicked, this, &KcLiveShareEnlarge::onCloseClick);
    barRow->addWidget(closeButton, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(overlay);
    column->setSpacing(0);
    // A fixed-size card sits at the left of its layout cell, so the left margin does the centring.
    // On a screen 1920 wide with a card of 660 it is (1920 - 660) / 2 = 630.
    column->setContentsMargins((m_screenRect.width() - cardSide) / 2, px(kOverlayTopMargin, m_scale), 0, 0);
    column->addWidget(card);
    column->addWidget(bar);
    column->addStretch(1);
}

// Stretches the picture to the label's fixed side. A null pixmap is passed through unscaled and
// leaves the label empty.
void KcLiveShareEnlarge::setQrPixmap(const QPixmap& pixmap)
{
    const int side = px(kEnlargedQrSide, m_scale);
    m_qrLabel->setPixmap(pixmap.isNull() ? pixmap : pixmap.scaled(side, side, Qt::IgnoreAspectRatio));
}

// The deletion caused by close() waits for the event loop, so the signal can still be sent from
// this object afterwards.
void KcLiveShareEnlarge::onCloseClick()
{
    close();
    emit signalCloseClicked();
}
