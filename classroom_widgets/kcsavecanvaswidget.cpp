/*
 * Lays out an icon and a translated text on a rounded panel and shows them for a limited time. One
 * single-shot timer controls the lifetime: showNotice starts it, and its timeout goes through
 * slotTimerEnd to hideNotice, which can also be called early. The widget is hidden rather than
 * deleted, so the same object serves later notices.
 */
#include "kcsavecanvaswidget.h"

#include "kccanvaswindowconstants.h"

#include <kcpaths.h>
#include <kcwidgetscale.h>

#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcSaveCanvasWidget::KcSaveCanvasWidget(double scale, bool topLevel, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    // With topLevel the notice becomes a frameless window of its own even when it has a parent;
    // otherwise it is an ordinary child drawn inside the parent.
    if (topLevel) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setFixedSize(px(kNoticeWidth, scale), px(kNoticeHeight, scale));
    auto* back = new QWidget(this);
    back->setObjectName(QLatin1String(kBackName));
    back->setFixedSize(px(kNoticeBackWidth, scale), px(kNoticeHeight, scale));
    back->setStyleSheet(QString::fromLatin1(kNoticeBackStyle).arg(styleNumber(4 * scale)));
    auto* icon = new QPushButton(back);
    icon->setFixedSize(px(kNoticeIconSize, scale), px(kNoticeIconSize, scale));
    icon->setIcon(QIcon(QLatin1String(kNoticeIcon)));
    icon->setIconSize(QSize(px(kNoticeIconSize, scale), px(kNoticeIconSize, scale)));
    icon->setStyleSheet(QStringLiteral("border:none"));
    auto* label = new QLabel(tr("ID_CANVAS_SAVED"), back);
    label->setFixedHeight(px(kNoticeLabelHeight, scale));
    label->setStyleSheet(QString::fromLatin1(kNoticeLabelStyle).arg(styleNumber(kNoticeFontSize * scale)));
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(px(12, scale), px(10, scale), px(12, scale), px(10, scale));
    row->setSpacing(px(12, scale));
    row->addWidget(icon);
    row->addWidget(label);
    // Takes up the spare width, so the icon and text stay together at the left.
    row->addStretch();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kNoticeMs);
    connect(&m_timer, &QTimer::timeout, this, &KcSaveCanvasWidget::slotTimerEnd);
}

void KcSaveCanvasWidget::showNotice()
{
    // Starting a running timer begins the interval again, so a second notice after two seconds
    // still gets its full time.
    m_timer.start();
    show();
}

void KcSaveCanvasWidget::hideNotice()
{
    // Without this, an early hide would leave the timer running and isTimerActive would report
    // true for a hidden notice.
    m_timer.stop();
    hide();
}

void KcSaveCanvasWidget::slotTimerEnd()
{
    hideNotice();
}

void KcSaveCanvasWidget::slotOpenFolder()
{
    // The two middle folder names are translated, so the path follows the language of the
    // interface. The last one is the day on which the slot runs, written as year-month-day with
    // leading zeros.
    const QString folder = KcPaths::desktopDir() + QLatin1Char('/') + tr("ID_TEACHER_CLASSROOM") + QLatin1Char('/')
        + tr("ID_WHITE_BORAD") + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QDesktopServices::openUrl(QUrl(QStringLiteral("file:///%0").arg(folder)));
}
