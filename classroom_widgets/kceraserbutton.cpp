/*
 * Stacks a picture over a caption and switches between a framed and a plain look. The constructor,
 * the enter handler and the leave handler all go through showFramed(), which restyles the back
 * widget alone. A mouse press is passed on as signalButtonClick.
 */
#include "kceraserbutton.h"

#include "kccanvaswindowconstants.h"

#include <kcwidgetscale.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcEraserButton::KcEraserButton(double scale, const QString& text, const QString& picture, bool selected,
                               QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_selected(selected)
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QLatin1String(kBackName));
    m_imageLabel = new QLabel(m_backWidget);
    m_imageLabel->setFixedSize(px(kEraserImageSize, scale), px(kEraserImageSize, scale));
    m_imageLabel->setAlignment(Qt::AlignCenter);
    // Keeps a border set by a parent's style sheet off the picture, since Qt style sheets also
    // reach child widgets.
    m_imageLabel->setStyleSheet(QStringLiteral("border:none"));
    m_imageLabel->setPixmap(QPixmap(picture).scaled(m_imageLabel->size()));
    m_textLabel = new QLabel(text, m_backWidget);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setStyleSheet(QString::fromLatin1(kButtonTextStyle).arg(styleNumber(kEraserFontSize * scale)));

    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(0, px(4, scale), 0, px(4, scale));
    column->setSpacing(px(4, scale));
    // With the matching stretch at the end, this keeps picture and caption centred vertically when
    // the button is taller than both.
    column->addStretch();
    column->addWidget(m_imageLabel, 0, Qt::AlignHCenter);
    column->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_backWidget);
    showFramed(selected);
}

// Only the framed style has a place marker. It receives 2 times the scale, so 3 at scale 1.5; the
// plain style is used as it stands.
void KcEraserButton::showFramed(bool framed)
{
    m_backWidget->setStyleSheet(framed ? QString::fromLatin1(kEraserButtonSelected).arg(styleNumber(2 * m_scale))
                                       : QLatin1String(kEraserButtonNormal));
}

void KcEraserButton::enterEvent(QEvent* event)
{
    if (m_hover)
        showFramed(true);
    QWidget::enterEvent(event);
}

void KcEraserButton::leaveEvent(QEvent* event)
{
    if (m_hover)
        showFramed(false);
    QWidget::leaveEvent(event);
}

// Emits on the press, before any release, and accepts the event so that it does not travel on to
// the box.
void KcEraserButton::mousePressEvent(QMouseEvent* event)
{
    emit signalButtonClick();
    event->accept();
}
