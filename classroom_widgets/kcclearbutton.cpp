/*
 * Draws a picture and a caption in a row on an inner back widget and reports a mouse press as a
 * click. Hover changes replace only the style sheet of the back widget, so the layout built in the
 * constructor stays as it is.
 */
#include "kcclearbutton.h"

#include "kccanvaswindowconstants.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcClearButton::KcClearButton(double scale, const QString& text, const QString& picture, bool selected,
                             QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_selected(selected)
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("btnBackWidget"));
    m_backWidget->setStyleSheet(QLatin1String(selected ? kClearButtonSelected : kClearButtonNormal));
    m_imageLabel = new QLabel(m_backWidget);
    m_imageLabel->setFixedSize(px(kClearImageSize, scale), px(kClearImageSize, scale));
    m_imageLabel->setAlignment(Qt::AlignCenter);
    // Scaled without keeping the aspect ratio, so a picture that is not square is stretched to the
    // square label.
    m_imageLabel->setPixmap(QPixmap(picture).scaled(m_imageLabel->size()));
    m_textLabel = new QLabel(text, m_backWidget);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The font size goes through styleNumber() instead of px(), unlike the layout sizes.
    m_textLabel->setStyleSheet(QString::fromLatin1(kButtonTextStyle).arg(styleNumber(kClearFontSize * scale)));
    auto* row = new QHBoxLayout(m_backWidget);
    row->setContentsMargins(px(10, scale), px(8, scale), px(10, scale), px(8, scale));
    row->setSpacing(0);
    row->addWidget(m_imageLabel);
    row->addSpacing(px(8, scale));
    row->addWidget(m_textLabel);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_backWidget);
}

void KcClearButton::enterEvent(QEvent* event)
{
    if (m_hover)
        m_backWidget->setStyleSheet(QLatin1String(kClearButtonEnter));
    QWidget::enterEvent(event);
}

void KcClearButton::leaveEvent(QEvent* event)
{
    if (m_hover)
        m_backWidget->setStyleSheet(QLatin1String(kClearButtonLeave));
    QWidget::leaveEvent(event);
}

// Reacts to the press, not the release. KcClearBoxWidget hides itself in response but does not
// delete the button, so control returns here to a live widget. Accepting the event keeps it from
// reaching the parent.
void KcClearButton::mousePressEvent(QMouseEvent* event)
{
    emit signalButtonClick();
    event->accept();
}
