/*
 * Covers its area with a background picture stretched over an inner widget. The page functions are
 * empty, so calling them in any order leaves the picture as it is.
 */
#include "kccourseinfowidget.h"

#include "kcclassroomwidgetconstants.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace KcClassroomWidgetConstants;

KcCourseInfoWidget::KcCourseInfoWidget(double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_backWidget = new QWidget(this);
    // Must equal the name in the selector of kCourseBackStyle, or the picture is not applied.
    m_backWidget->setObjectName(QStringLiteral("backwidget"));
    m_backWidget->setStyleSheet(QString::fromLatin1(kCourseBackStyle).arg(QLatin1String(kCourseBackPicture)));
    m_backLayout = new QHBoxLayout(m_backWidget);
    m_backLayout->setContentsMargins(0, 0, 0, 0);
    m_backLayout->setSpacing(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_backWidget);
}

void KcCourseInfoWidget::loadCef(QString)
{
}

void KcCourseInfoWidget::unloadCef(bool)
{
}

// Returns null, as no code of the class sets m_cef.
QObject* KcCourseInfoWidget::getCefInstance()
{
    return m_cef;
}
