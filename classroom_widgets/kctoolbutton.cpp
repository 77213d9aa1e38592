/*
 * Draws a picture with a caption and tells clicks from drags. What is shown follows from the
 * enabled and selected flags plus the hover state; updateHoverState combines them, while
 * showPicture and setCaptionBlue only paint and leave the flags alone. A press records its point,
 * a move beyond the threshold turns it into a drag and emits signalButtonMoved, and a release
 * without a drag emits signalButtonClicked. No picture appears until setImages has supplied the
 * list.
 */
#include "kctoolbutton.h"

#include "kcclassroomwidgetconstants.h"

#include <kcwidgetscale.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace kcfacet {

namespace {

// The property is read on each call, so a change takes effect at once. While it is unset the
// result is false and hovering works.
bool onTouchBoard()
{
    return QCoreApplication::instance()->property(kRunScreenProperty).toBool();
}

} // namespace

KcToolButton::KcToolButton(double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setFixedSize(px(kToolButtonWidth, scale), px(kToolButtonHeight, scale));
    m_iconLabel = new QLabel(this);
    m_iconLabel->setStyleSheet(QLatin1String(kToolIconStyle));
    m_iconLabel->setFixedSize(px(kToolIconSize, scale), px(kToolIconSize, scale));
    m_textLabel = new QLabel(this);
    m_textLabel->setStyleSheet(QString::fromLatin1(kToolTextStyle).arg(styleNumber(kToolFontSize * scale)));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setFixedSize(px(kToolButtonWidth, scale), px(kToolTextHeight, scale));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(kToolSpacing, scale));
    column->addWidget(m_iconLabel);
    column->addWidget(m_textLabel);
}

void KcToolButton::setImages(const QVector<QString>& images, const QString& text)
{
    if (images != m_images)
        m_images = images;
    showPicture(m_enabled ? kPictureNormal : kPictureDisabled);
    m_textLabel->setText(text);
}

void KcToolButton::setNormalImage(const QString& path)
{
    // An empty list has no element to replace, and indexing it would be out of range.
    if (m_images.isEmpty())
        return;
    m_images[kPictureNormal] = path;
    showPicture(kPictureNormal);
}

void KcToolButton::setButtonEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled) {
        showPicture(kPictureNormal);
        // The selected flag survives a disabled spell, so the caption gets its earlier colour
        // back.
        setTextSelected(m_selected);
    } else {
        showPicture(kPictureDisabled);
        // Calls setCaptionBlue directly because setTextSelected(false) would also clear the
        // remembered selection.
        setCaptionBlue(false);
    }
}

void KcToolButton::setTextSelected(bool selected)
{
    setCaptionBlue(selected);
    m_selected = selected;
}

void KcToolButton::showSelected(bool on)
{
    // The selected look shares the picture of the disabled role. It lasts until the next repaint
    // from the flags, for example when the cursor leaves the button.
    showPicture(on ? kPictureDisabled : kPictureNormal);
    setCaptionBlue(on);
}

void KcToolButton::setHoverEnabled(bool on)
{
    m_hoverEnabled = on;
}

void KcToolButton::updateHoverState(bool hovered)
{
    // This also suppresses the pressed look, since mousePressEvent goes through here too.
    if (onTouchBoard() || !m_hoverEnabled)
        return;
    if (hovered) {
        showPicture(m_enabled ? kPictureHover : kPictureDisabled);
        // A disabled button keeps its grey caption under the cursor, even when it is selected.
        setCaptionBlue(m_enabled);
    } else {
        showPicture(m_enabled ? kPictureNormal : kPictureDisabled);
        setCaptionBlue(m_selected && m_enabled);
    }
}

void KcToolButton::enterEvent(QEvent* event)
{
    updateHoverState(true);
    QWidget::enterEvent(event);
}

void KcToolButton::leaveEvent(QEvent* event)
{
    updateHoverState(false);
    QWidget::leaveEvent(event);
}

void KcToolButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_moved = false;
    m_pressPoint = event->pos();
    updateHoverState(true);
    event->accept();
}

void KcToolButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        // For example, a button at (4, 100) in its parent, pressed at (10, 10), has its grabbed
        // spot at (14, 110). With the cursor at (514, 310) on the screen the parent is asked to
        // move to (500, 200).
        const QPoint offset = event->pos() - m_pressPoint;
        if (qAbs(offset.x()) > kToolDragThreshold || qAbs(offset.y()) > kToolDragThreshold) {
            // Stays set until the next press, so dragging back to the start does not count as a
            // click.
            m_moved = true;
            // The press point in the parent's coordinates keeps the grabbed spot under the cursor.
            emit signalButtonMoved(event->globalPos() - mapToParent(m_pressPoint));
        }
    }
    updateHoverState(false);
    QWidget::mouseMoveEvent(event);
}

void KcToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (!m_moved && m_enabled)
        emit signalButtonClicked();
    // Runs after the click signal, so flags changed by a directly connected receiver already show
    // in this repaint.
    updateHoverState(false);
    QWidget::mouseReleaseEvent(event);
}

void KcToolButton::showPicture(int role)
{
    if (m_images.isEmpty())
        return;
    // The role is used as an index. With only two pictures, role 2 logs a warning and the previous
    // picture stays.
    if (role >= m_images.size()) {
        qWarning("KcToolButton: no picture of role %d among %d", role, int(m_images.size()));
        return;
    }
    QImageReader reader(m_images.at(role));
    // Must be set before read(), so that the reader delivers the picture at the icon's size.
    reader.setScaledSize(QSize(px(kToolIconSize, m_scale), px(kToolIconSize, m_scale)));
    const QImage picture = reader.read();
    if (picture.isNull())
        qWarning("KcToolButton: cannot read picture %s: %s", qPrintable(m_images.at(role)),
                 qPrintable(reader.errorString()));
    // An unreadable file gives a null picture, which leaves the icon empty.
    m_iconLabel->setPixmap(QPixmap::fromImage(picture));
}

void KcToolButton::setCaptionBlue(bool blue)
{
    // A new style sheet replaces the old one completely, so the font size has to be given again
    // along with the colour.
    m_textLabel->setStyleSheet(
        QString::fromLatin1(blue ? kCaptionBlue : kCaptionGrey).arg(styleNumber(kToolFontSize * m_scale)));
}

} // namespace kcfacet
