/*
 * Paints the button from picture files whose name is built on each repaint from the base name, the
 * enabled state and the current look. The mouse handlers only move the look through setLook(),
 * which asks for a repaint; paintEvent() then draws what currentPicture() picks. They do not call
 * the base class, so for the mouse clicked() comes from mouseReleaseEvent() alone.
 */
#include "kcpushbutton.h"

#include "kcbuttonconstants.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace KcButtonConstants;

namespace {

QPixmap loadPicture(const QString& name)
{
    // Without an extension the image reader tries the suffixes of every format it knows.
    return name.isEmpty() ? QPixmap() : QPixmap(name);
}

// The fallback is read only when the first file gives a null picture, so a look without its own
// file still shows something.
QPixmap loadWithFallback(const QString& name, const QString& fallback)
{
    QPixmap picture = loadPicture(name);
    return picture.isNull() ? loadPicture(fallback) : picture;
}

} // namespace

KcPushButton::KcPushButton(QWidget* parent, double scale)
    : QPushButton(parent)
    , m_scale(scale)
    , m_look(kLookNormal)
{
}

void KcPushButton::setPixName(QString name)
{
    m_pixName = name;
    update();
}

void KcPushButton::setIsPressStatus(bool pressed)
{
    m_keepPressed = pressed;
    setLook(pressed ? kLookPressed : kLookNormal);
}

void KcPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressing = true;
    setLook(kLookPressed);
}

void KcPushButton::mouseReleaseEvent(QMouseEvent*)
{
    // Only a left press sets m_pressing, so a release that follows another button's press emits
    // nothing.
    if (!m_pressing)
        return;
    m_pressing = false;
    setLook(m_keepPressed ? kLookPressed : kLookHover);
    emit clicked(false);
}

void KcPushButton::enterEvent(QEvent*)
{
    setLook(m_keepPressed ? kLookPressed : kLookHover);
}

void KcPushButton::leaveEvent(QEvent*)
{
    setLook(m_keepPressed ? kLookPressed : kLookNormal);
}

void KcPushButton::paintEvent(QPaintEvent*)
{
    const QPixmap picture = currentPicture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void KcPushButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateDescendants();
}

QPixmap KcPushButton::currentPicture() const
{
    // The disabled state wins over the look, and m_look is kept, so enabling the button shows the
    // earlier look again.
    if (!isEnabled())
        return loadWithFallback(m_pixName + QLatin1String(kDisabledSuffix), m_pixName);
    switch (m_look) {
    case kLookHover:
        return loadPicture(m_pixName + QLatin1String(kHoverSuffix));
    case kLookPressed:
        return loadWithFallback(m_pixName + QLatin1String(kPressedSuffix), m_pixName + QLatin1String(kHoverSuffix));
    default:
        return loadPicture(m_pixName);
    }
}

void KcPushButton::setLook(int look)
{
    m_look = look;
    update();
}

void KcPushButton::retranslateDescendants()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QByteArray id = button->property(kIdProperty).toString().toLatin1();
        const QString text = QObject::tr(id.constData());
        // Shortens the new text to the button's width less the margin, since a translation may be
        // longer than the one it replaces.
        button->setText(button->fontMetrics().elidedText(text, Qt::ElideRight, button->width() - kElideMargin));
    }
}
