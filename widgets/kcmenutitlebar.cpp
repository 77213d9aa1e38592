/*
 * Lays out a fixed-size row of caption, stretch and close button, all scaled from design sizes.
 * The button is not connected here: the owner takes it from closeButton() and decides what closing
 * means.
 */
#include "kcmenutitlebar.h"

#include "kcmenupageconstants.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace KcMenuPageConstants;
using KcWidgetScale::px;

KcMenuTitleBar::KcMenuTitleBar(const QString& caption, int designWidth, double scale, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(px(designWidth, scale), px(kTitleBarHeight, scale));
    auto* row = new QHBoxLayout(this);
    // No right margin, so the close button sits flush with the bar's edge.
    row->setContentsMargins(px(kTitleLeftMargin, scale), 0, 0, 0);
    row->setSpacing(0);

    m_caption = new QLabel(caption, this);
    m_caption->setFixedHeight(px(kTitleBarHeight, scale));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QString::fromLatin1(kCaptionStyle).arg(KcWidgetScale::styleNumber(kCaptionFontSize * scale)));

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeBtn"));
    m_closeButton->setFixedSize(px(kCloseButtonWidth, scale), px(kCloseButtonHeight, scale));
    // Clicking or tabbing never moves the keyboard focus to this button.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(QString::fromLatin1(kCloseButtonStyle));

    row->addWidget(m_caption);
    row->addStretch();
    row->addWidget(m_closeButton);
}
