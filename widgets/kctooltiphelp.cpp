/*
 * Shows a message bubble inside a parent widget, holds it, then fades it out and hides it.
 * SetMesseage sizes, places and shows the bubble and starts the hold timer; slotHoldStep counts
 * down and hands over to the fade timer, whose slotFadeStep ends with hide(). Both phases share
 * m_counter, so just one timer may run at a time. The bubble needs a parent before its first
 * message, and the same object serves one message after another.
 */
#include "kctooltiphelp.h"

#include "kcnoticeconstants.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QtMath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcNoticeConstants;

Q_LOGGING_CATEGORY(lcKcToolTip, "kc.facet.tooltip")

KcToolTipHelp::KcToolTipHelp()
    : QWidget(nullptr)
    , m_scale(KcWidgetScale::appScaleFactor())
{
    // These flags last only while there is no parent: setParent(QWidget*) resets them and makes
    // the bubble an ordinary child, positioned in its parent's coordinates.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaled(kTipDesignWidth), scaled(kTipDesignHeight));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QLatin1String(kTipFrameName));
    m_frame->setWindowFlags(Qt::FramelessWindowHint);
    auto* shadow = new QGraphicsDropShadowEffect(m_frame);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(103, 104, 113, 255));
    shadow->setBlurRadius(kTipShadowBlur);
    m_frame->setGraphicsEffect(shadow);
    m_innerLayout = new QHBoxLayout(m_frame);
    m_innerLayout->setSpacing(scaled(kTipDesignSpacing));
    m_innerLayout->setContentsMargins(0, 0, 0, 0);

    // Placed by geometry: the bubble changes size with each message.
    m_label = new QLabel(m_frame);
    m_label->setStyleSheet(QString::fromLatin1(kTipStyleFirst).arg(KcWidgetScale::styleNumber(kTipDesignFontSize * m_scale)));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_holdTimer = new QTimer(this);
    m_holdTimer->setTimerType(Qt::PreciseTimer);
    connect(m_holdTimer, &QTimer::timeout, this, &KcToolTipHelp::slotHoldStep);
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setTimerType(Qt::PreciseTimer);
    connect(m_fadeTimer, &QTimer::timeout, this, &KcToolTipHelp::slotFadeStep);
}

KcToolTipHelp* KcToolTipHelp::Instance()
{
    // Not a static object: the bubble becomes a child of a screen, which deletes it with itself.
    static QPointer<KcToolTipHelp> bubble;
    if (!bubble) {
        bubble = new KcToolTipHelp();
        // A bubble without a parent has no owner to delete it, so the end of the application does;
        // the connection belongs to this bubble, so each new one needs its own.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, bubble.data(), &QObject::deleteLater);
    }
    return bubble;
}

void KcToolTipHelp::SetMesseage(const QString& text, const QPoint* globalPos, bool fitToText)
{
    if (text.isEmpty())
        return;
    QWidget* parent = parentWidget();
    if (!parent) {
        qCWarning(lcKcToolTip) << "tool-tip has no parent widget: message not shown";
        return;
    }
    if (fitToText) {
        const int textWidth = fontMetrics().horizontalAdvance(text);
        setFixedSize(int(kTipDesignFitMargin * m_scale + textWidth), scaled(kTipDesignFitHeight));
    }
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(0, 0, width(), height());

    m_centringParent = parent;
    // A bubble wider than its parent is narrowed to the parent's width less a margin, at least 1
    // pixel, and its text wraps. The label is outside any layout, so its geometry has to be set
    // again after the resize.
    if (parent->width() < width()) {
        setFixedSize(std::max(1, int(parent->width() - kTipDesignWrapMargin * m_scale)), scaled(kTipDesignWrapHeight));
        m_label->setWordWrap(true);
        m_label->setGeometry(0, 0, width(), height());
    } else {
        m_label->setWordWrap(false);
    }
    m_label->setText(text);

    if (globalPos) {
        move(parent->mapFromGlobal(*globalPos));
        // Without a centring parent the timer steps leave the bubble at the requested point
        // instead of pulling it back to the centre.
        m_centringParent = nullptr;
    } else {
        centreInParent();
    }
    show();
    raise();
    // A new message restarts the whole cycle, even in mid-fade; the fade timer must stop, or both
    // timers would count m_counter down.
    m_counter = kTipHoldBudget;
    m_holdTimer->start(kTipHoldTickMs);
    m_fadeTimer->stop();
}

void KcToolTipHelp::stopToast()
{
    if (isVisible())
        hide();
}

QString KcToolTipHelp::labelStyleSheet() const
{
    return m_label->styleSheet();
}

bool KcToolTipHelp::isWordWrapped() const
{
    return m_label->wordWrap();
}

// The tick that uses up the budget only switches phase. Earlier ones follow a resized parent and
// set the hold style again, which also replaces a faded style left by the previous message.
void KcToolTipHelp::slotHoldStep()
{
    m_counter -= kTipHoldStep;
    if (m_counter <= 0) {
        m_holdTimer->stop();
        m_counter = kTipFadeBudget;
        m_fadeTimer->start(kTipFadeTickMs);
        return;
    }
    centreInParent();
    m_label->setStyleSheet(QString::fromLatin1(kTipStyleHold).arg(KcWidgetScale::styleNumber(kTipDesignFontSize * m_scale)));
}

void KcToolTipHelp::slotFadeStep()
{
    m_counter -= kTipFadeStep;
    if (m_counter <= 0) {
        m_fadeTimer->stop();
        hide();
        return;
    }
    centreInParent();
    // The remaining count is itself the alpha value in the style, so the budget sets the starting
    // opacity and the step how fast it falls.
    m_label->setStyleSheet(QString::fromLatin1(kTipStyleFade)
                               .arg(KcWidgetScale::styleNumber(kTipDesignFontSize * m_scale))
                               .arg(m_counter));
}

void KcToolTipHelp::centreInParent()
{
    if (!m_centringParent)
        return;
    // Rounds down for negative differences too: a parent 101 high and a bubble 104 high give -1.5
    // and so -2, where integer division would give -1.
    const QPoint centre(qFloor((m_centringParent->width() - width()) / 2.0),
                        qFloor((m_centringParent->height() - height()) / 2.0));
    if (pos() != centre)
        move(centre);
}

int KcToolTipHelp::scaled(double design) const
{
    return KcWidgetScale::px(design, m_scale);
}
