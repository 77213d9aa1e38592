/*
 * Shows a short text in a frameless window that stays on top, then closes it by timer. showDialog
 * drives it: it takes a scale from the primary screen, restyles the label, places and sizes the
 * window and arms the close. The scale is shared, so a new toast starts with the one from the last
 * showDialog.
 */
#include "kctoastwidget.h"

#include "kcnoticeconstants.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcNoticeConstants;

namespace {

// Shared by every toast, rewritten by each showDialog (GUI thread only).
double g_toastScale = 0.0;

} // namespace

KcToastWidget::KcToastWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setObjectName(QLatin1String(kToastLabelName));
    QFont font = m_label->font();
    font.setFamily(QLatin1String(kNoticeFontFamily));
    m_label->setFont(font);
    m_layout->addWidget(m_label);
    fit();
}

// The guarded pointer turns null once a closed toast is deleted, so fetch the toast for each
// message instead of keeping it.
KcToastWidget* KcToastWidget::instance()
{
    static QPointer<KcToastWidget> toast;
    if (!toast)
        toast = new KcToastWidget(nullptr);
    return toast;
}

double KcToastWidget::scaleForScreenWidth(int availableWidth)
{
    if (availableWidth >= kToastWideScreen)
        return 2.0;
    if (availableWidth <= kToastSmallScreen)
        return 0.8;
    return 1.0;
}

double KcToastWidget::currentScale()
{
    return g_toastScale;
}

QString KcToastWidget::labelStyleSheet(double scale)
{
    // At the initial scale of 0.0 each product is 0 and is raised to 1, so the style sheet never
    // gets a zero size.
    const auto value = [scale](int design) { return KcWidgetScale::styleNumber(std::max(1.0, scale * design)); };
    return QString::fromLatin1(kToastStyle)
        .arg(value(kToastDesignPadding), value(kToastDesignRadius), value(kToastDesignFontSize));
}

void KcToastWidget::showDialog(QString text, double x, double y)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        g_toastScale = scaleForScreenWidth(screen->availableGeometry().width());
    // Must follow the scale update, which it reads; it fixes only the height, so adjustSize can
    // still take the width from the text.
    fit();
    move(int(x), int(y));
    m_label->setText(text);
    adjustSize(); // as wide as the text
    show();
    // Painted now: the caller may go on with long work before the event loop runs again.
    QCoreApplication::processEvents();
    QTimer::singleShot(kToastLifeMs, Qt::PreciseTimer, this, &QWidget::close);
}

void KcToastWidget::fit()
{
    setFixedHeight(KcWidgetScale::pxAtLeastOne(kToastDesignHeight, g_toastScale));
    m_label->setStyleSheet(labelStyleSheet(g_toastScale));
}

void KcToastWidget::mousePressEvent(QMouseEvent*)
{
}

void KcToastWidget::mouseReleaseEvent(QMouseEvent*)
{
}

void KcToastWidget::mouseMoveEvent(QMouseEvent*)
{
}
