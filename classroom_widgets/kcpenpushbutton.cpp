/*
 * Draws a colour swatch from two nested widgets: a back widget that carries the frame and an inner
 * push button filled with the colour. Both get their look from setSelected, which the constructor
 * also runs once for the starting state. A click on the inner button is passed on as
 * signalButtonClick and does not change the selection here, so the owner has to call setSelected
 * itself.
 */
#include "kcpenpushbutton.h"

#include "kccanvaswindowconstants.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QPushButton>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcPenPushButton::KcPenPushButton(double scale, const QString& color, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_color(color)
{
    setFixedSize(px(kColorButtonSize, scale), px(kColorButtonSize, scale));
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QLatin1String(kBackName));
    m_backWidget->setFixedSize(px(kColorButtonSize, scale), px(kColorButtonSize, scale));
    m_button = new QPushButton(m_backWidget);
    m_button->setFixedSize(px(kColorInnerSize, scale), px(kColorInnerSize, scale));
    auto* inner = new QHBoxLayout(m_backWidget);
    const int margin = px(kColorInnerMargin, scale);
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->addWidget(m_button);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_backWidget);
    // Both the back widget and the button must exist by now, because setSelected restyles the two
    // of them.
    setSelected(selected);
    connect(m_button, &QPushButton::clicked, this, &KcPenPushButton::signalButtonClick);
}

void KcPenPushButton::setSelected(bool selected)
{
    const QString border = styleNumber(2 * m_scale);
    if (selected) {
        m_backWidget->setStyleSheet(QString::fromLatin1(kColorSelectedBack).arg(border, QLatin1String(kSelectBlue)));
        m_button->setStyleSheet(QString::fromLatin1(kColorSelectedInner).arg(border, m_color));
        return;
    }
    // A frame in the swatch's own colour would leave white without a visible edge, so white gets
    // light grey. The match is on the exact text of the colour.
    const QString frame = m_color == QLatin1String(kWhite) ? QStringLiteral("lightgray") : m_color;
    m_backWidget->setStyleSheet(QString::fromLatin1(kColorSelectedBack).arg(border, frame));
    m_button->setStyleSheet(QString::fromLatin1(kColorInner).arg(border, m_color));
}
