/*
 * Draws a clickable icon with a text below it and changes both as the pointer enters and leaves.
 * The setters store the state and repaint through showIcon and setTextColor, the two places that
 * touch the labels' looks. leaveEvent rebuilds the resting look from m_enabled and m_selected, so
 * hovering needs no saved copy. While the application's run-screen property is true, hovering
 * changes nothing.
 */
#include "kctoolbutton.h"

#include "kcbuttonconstants.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

using namespace KcButtonConstants;
using KcWidgetScale::px;

namespace facet {

namespace {

// Read afresh at each hover event, so the property can change at run time; an unset property
// counts as false.
bool screenIsRunning()
{
    return QCoreApplication::instance()->property(kRunScreenProperty).toBool();
}

} // namespace

KcToolButton::KcToolButton(double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setFixedSize(px(kToolWidth, scale), px(kToolHeight, scale));
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(px(kToolWidth, scale), px(kToolIconHeight, scale));
    m_iconLabel->setStyleSheet(QLatin1String(kToolIconStyle));
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_textLabel = new QLabel(this);
    m_textLabel->setFixedSize(px(kToolWidth, scale), px(kToolTextHeight, scale));
    m_textLabel->setAlignment(Qt::AlignCenter);
    setTextColor(kColorNormal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(kToolTopMargin, scale), 0, px(kToolBottomMargin, scale));
    column->setSpacing(0);
    column->addWidget(m_iconLabel);
    column->addWidget(m_textLabel);
}

void KcToolButton::setDataInfo(QVector<QString> icons, QString text)
{
    m_icons = icons;
    showIcon(m_enabled ? kIconNormal : kIconDisabled);
    m_textLabel->setText(text);
}

void KcToolButton::renewIcon(QString path)
{
    if (m_icons.isEmpty())
        return;
    m_icons[kIconNormal] = path;
    showIcon(kIconNormal);
}

void KcToolButton::setButtonEnable(bool enabled)
{
    m_enabled = enabled;
    if (enabled) {
        showIcon(kIconNormal);
    } else {
        showIcon(kIconDisabled);
        setTextColor(kColorDisabled);
    }
}

void KcToolButton::setButtonTextStyle(bool selected)
{
    m_selected = selected;
    setTextColor(selected ? kColorActive : kColorNormal);
}

// Borrows the image at index 2 for the selected look; the text colour is set separately by
// setButtonTextStyle.
void KcToolButton::setSelectedStatus(bool selected)
{
    showIcon(selected ? kIconDisabled : kIconNormal);
}

void KcToolButton::mousePressEvent(QMouseEvent*)
{
}

void KcToolButton::mouseReleaseEvent(QMouseEvent*)
{
    // m_enabled is the button's own flag, not QWidget's enabled state, so mouse events still
    // arrive when it is off and must be filtered here.
    if (m_enabled)
        emit signalButtonClicked();
}

void KcToolButton::mouseMoveEvent(QMouseEvent*)
{
}

void KcToolButton::enterEvent(QEvent* event)
{
    if (screenIsRunning())
        return;
    if (m_enabled) {
        showIcon(kIconHover);
        setTextColor(kColorActive);
    } else {
        showIcon(kIconDisabled);
        setTextColor(kColorDisabled);
    }
    QWidget::enterEvent(event);
}

void KcToolButton::leaveEvent(QEvent* event)
{
    if (screenIsRunning())
        return;
    showIcon(m_enabled ? kIconNormal : kIconDisabled);
    if (!m_enabled)
        setTextColor(kColorDisabled);
    else
        setTextColor(m_selected ? kColorActive : kColorNormal);
    QWidget::leaveEvent(event);
}

// An index outside the set leaves the previous picture in place: with two icons, asking for index
// 2 only logs a warning.
void KcToolButton::showIcon(int index)
{
    if (m_icons.isEmpty())
        return; // no icon set yet
    if (index < 0 || index >= m_icons.size()) {
        qWarning("KcToolButton: no icon %d in a set of %d", index, int(m_icons.size()));
        return;
    }
    QImageReader reader(m_icons.at(index));
    // Set before read() so that the image is decoded at the target size; the size is square, so a
    // picture of another shape is stretched to it.
    reader.setScaledSize(QSize(px(kToolIconSize, m_scale), px(kToolIconSize, m_scale)));
    m_iconLabel->setPixmap(QPixmap::fromImage(reader.read()));
}

void KcToolButton::setTextColor(const char* color)
{
    // Each arg() fills the lowest-numbered marker still left, so the font size must come before
    // the colour.
    m_textLabel->setStyleSheet(
        QString::fromLatin1(kToolTextStyle).arg(px(kToolFontSize, m_scale)).arg(QLatin1String(color)));
}

} // namespace facet
