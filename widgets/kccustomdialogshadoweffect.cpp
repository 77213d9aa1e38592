/*
 * Builds a frameless window from a white panel inside an outer layout, and makes up for the
 * missing title bar by moving the window with the mouse. The constructor picks one of two builds;
 * both set m_background and m_contentLayout, which the later setters rely on. Activation changes
 * arrive in changeEvent() and pass to applyActivation(), which shifts the window sideways once per
 * change, provided setShadowValid(true) has been called.
 */
#include "kccustomdialogshadoweffect.h"

#include "kcwidgetscale.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

constexpr int kRadius = 4;
constexpr int kShadowMargin = 8;
constexpr double kShadowBlur = 16.0;
constexpr int kMinNudge = 2;

} // namespace

KcCustomDialogShadowEffect::KcCustomDialogShadowEffect(QWidget* parent, bool shadow)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    m_scale = KcWidgetScale::appScaleFactor();
    if (shadow)
        buildShadowVariant();
    else
        buildPlainVariant();
}

void KcCustomDialogShadowEffect::buildShadowVariant()
{
    using KcWidgetScale::px;
    // Lets the margin around the panel show what lies behind the window, so that only the shadow
    // is seen there.
    setAttribute(Qt::WA_TranslucentBackground);

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("background"));
    // The id selector keeps the radius and the white background on the panel itself, away from the
    // widgets placed inside it.
    m_background->setStyleSheet(QStringLiteral("QFrame#background{border-radius:%1px; background-color:#ffffff}")
                                        .arg(KcWidgetScale::styleNumber(kRadius * m_scale)));
    m_contentLayout = new QHBoxLayout(m_background);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    m_shadowEffect = new QGraphicsDropShadowEffect(this);
    m_shadowEffect->setOffset(0, 0);
    m_shadowEffect->setColor(QColor(0, 0, 0, 255));
    m_shadowEffect->setBlurRadius(kShadowBlur * m_scale);
    m_background->setGraphicsEffect(m_shadowEffect);

    auto* outer = new QHBoxLayout(this);
    // The margin gives the shadow room inside the window, which cannot paint beyond its own edges;
    // it grows with the scale as the blur radius does.
    const int margin = px(kShadowMargin, m_scale);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(0);
    outer->addWidget(m_background);
}

void KcCustomDialogShadowEffect::buildPlainVariant()
{
    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("back"));
    m_background->setStyleSheet(QStringLiteral("QWidget#back{border-radius:%1px;background-color:#ffffff}")
                                        .arg(KcWidgetScale::styleNumber(kRadius * m_scale)));
    m_contentLayout = new QHBoxLayout(m_background);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_background);
}

void KcCustomDialogShadowEffect::setCenterWidget(QWidget* widget)
{
    if (widget)
        m_contentLayout->addWidget(widget);
}

void KcCustomDialogShadowEffect::setBaseWidgetColor(const QString& color)
{
    // The name has to match the selector in the new style sheet, since the shadow build named the
    // panel differently.
    m_background->setObjectName(QStringLiteral("back"));
    m_background->setStyleSheet(QStringLiteral("QWidget#back{border-radius:%1px;background-color:%2}")
                                        .arg(KcWidgetScale::styleNumber(kRadius * m_scale), color));
}

void KcCustomDialogShadowEffect::setCenterWidgetNoRadius()
{
    m_background->setObjectName(QStringLiteral("back"));
    m_background->setStyleSheet(QStringLiteral("QWidget#back{background-color:#ffffff}"));
}

void KcCustomDialogShadowEffect::setShadowColor(QColor color)
{
    // The shadow keeps its colour: nothing in the system asks for another one.
    Q_UNUSED(color)
}

void KcCustomDialogShadowEffect::setShadowValid(bool valid)
{
    m_shadowValid = valid;
}

int KcCustomDialogShadowEffect::nudgeDistance() const
{
    // Scale 1.5 gives 3, scale 1.25 gives int(2.5) = 2, and below 1.0 the result stays at 2.
    return m_scale >= 1.0 ? qMax(kMinNudge, int(m_scale * 2)) : kMinNudge;
}

bool KcCustomDialogShadowEffect::applyActivation(bool active)
{
    // Repeated reports of the same state are dropped, otherwise the window would creep in one
    // direction.
    if (!m_shadowValid || active == m_nudged)
        return false;
    m_nudged = active;
    // A one-off move makes the shadow repaint around the window after an activation change.
    const int d = nudgeDistance();
    // Activation moves left and deactivation moves right by the same distance, so a pair cancels
    // out: at scale 1.5 a window at x = 100 goes to 97 and then back to 100.
    move(x() + (active ? -d : d), y());
    return true;
}

void KcCustomDialogShadowEffect::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    QWidget::mousePressEvent(event);
}

void KcCustomDialogShadowEffect::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void KcCustomDialogShadowEffect::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the pressed point under the cursor: pressed at (30, 10) with the cursor now at global
    // (530, 210), the window goes to (500, 200).
    if (m_dragging)
        move(event->globalPos().x() - m_pressX, event->globalPos().y() - m_pressY);
    QWidget::mouseMoveEvent(event);
}

bool KcCustomDialogShadowEffect::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // Windows reports activation changes as WM_NCACTIVATE; other platforms get the same nudge
    // through applyActivation from their activation events.
    return QWidget::nativeEvent(eventType, message, result);
}

void KcCustomDialogShadowEffect::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        applyActivation(isActiveWindow());
    QWidget::changeEvent(event);
}
