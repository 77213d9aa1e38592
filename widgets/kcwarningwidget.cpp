/*
 * Builds a frameless notice window that closes and deletes itself when its timer fires. The
 * constructor sets the window up, starts the timer and lets initUi create the frame, shadow and
 * two labels; the caller then fills the labels through the getters. Those labels die with the
 * notice, so their pointers must not be used after it closes.
 */
#include "kcwarningwidget.h"

#include "kccentredrow.h"
#include "kcmenupageconstants.h"
#include "kcwidgetscale.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcMenuPageConstants;
using KcWidgetScale::px;

KcWarningWidget::KcWarningWidget(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    // Blocks input to the application's other windows while the notice is visible; modality must
    // be set before the window is shown to take effect.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(kNoticeWidth, scale), px(kNoticeHeight, scale));

    m_closeTimer = new QTimer(this);
    // A coarse timer may fire up to 5 % early; the notice stays its full time.
    m_closeTimer->setTimerType(Qt::PreciseTimer);
    m_closeTimer->setInterval(kNoticeLifeMs);
    connect(m_closeTimer, &QTimer::timeout, this, &KcWarningWidget::handletimer);
    // The timeout is delivered by the event loop, so it cannot arrive before initUi below has
    // finished.
    m_closeTimer->start();
    initUi();
}

void KcWarningWidget::handletimer()
{
    // The timer repeats by default, so it is stopped before the close.
    m_closeTimer->stop();
    close();
}

void KcWarningWidget::initUi()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* frame = new QFrame(this);
    // The inset leaves a transparent border inside the window for the shadow, which cannot be
    // drawn beyond the window's edge.
    frame->setGeometry(px(kNoticeFrameInset, m_scale), px(kNoticeFrameInset, m_scale),
                       px(kNoticeFrameWidth, m_scale), px(kNoticeFrameHeight, m_scale));
    frame->setStyleSheet(QString::fromLatin1(kNoticeFrameStyle).arg(KcWidgetScale::styleNumber(kNoticeFrameRadius * m_scale)));

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#DADADA")));
    shadow->setBlurRadius(kNoticeShadowBlur * m_scale);
    frame->setGraphicsEffect(shadow);

    m_iconLbl = new QLabel(frame);
    m_iconLbl->setFixedSize(px(kNoticeIconSize, m_scale), px(kNoticeIconSize, m_scale));
    m_iconLbl->setAlignment(Qt::AlignHCenter);
    m_warningLbl = new QLabel(frame);
    m_warningLbl->setObjectName(QStringLiteral("textlbl"));
    m_warningLbl->setStyleSheet(QString::fromLatin1(kNoticeTextStyle).arg(KcWidgetScale::styleNumber(kNoticeTextFontSize * m_scale)));
    m_warningLbl->setFixedHeight(px(kNoticeTextHeight, m_scale));
    m_warningLbl->setAlignment(Qt::AlignHCenter);

    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // px cuts fractions: at a scale of 1.25 this gap is 17 pixels (17.5 cut) and the next one 10.
    column->addSpacing(px(14, m_scale));
    column->addLayout(kcCentredRow(m_iconLbl));
    column->addSpacing(px(8, m_scale));
    column->addLayout(kcCentredRow(m_warningLbl));
    // Takes up the height left over, which keeps the icon and text at the top.
    column->addStretch();
}
