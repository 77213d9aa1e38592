/*
 * Keeps a loading animation and the browser's widget in one fixed-size area and shows one of the
 * two at a time: showLoading hides the browser and runs the animation, showBrowser does the
 * reverse. initWidget has to come before setBrowserWidget, because it makes the layout that places
 * the browser. enterCourse stands apart from the display: it merges the page's arguments into one
 * JSON record and triggers the entry action with it.
 */
#include "kccentercefwidget.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "kccoursepageconstants.h"
#include "kcjsontext.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {
constexpr int PageWidth = 1024;
constexpr int PageHeight = 668;
constexpr int AnimationSize = 100;
} // namespace

KcCenterCefWidget::KcCenterCefWidget(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setFixedSize(int(PageWidth * m_scale), int(PageHeight * m_scale));
}

void KcCenterCefWidget::initWidget()
{
    // The layout is made last and marks the work as done; a second run would add a second
    // animation.
    if (m_layout)
        return;
    m_loadingPage = new QWidget(this);
    m_loadingPage->setFixedSize(int(PageWidth * m_scale), int(PageHeight * m_scale));
    auto* label = new QLabel(m_loadingPage);
    const int side = int(AnimationSize * m_scale);
    label->setFixedSize(side, side);
    m_movie = new QMovie(QLatin1String(KcCoursePageConstants::LoadingPicture), QByteArray(), this);
    m_movie->setScaledSize(QSize(side, side));
    label->setMovie(m_movie);
    auto* column = new QVBoxLayout(m_loadingPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    m_loadingPage->hide();

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_loadingPage);
}

void KcCenterCefWidget::setBrowserWidget(QWidget* widget)
{
    m_browserWidget = widget;
    // Placing the widget also makes it a child of this one. Before initWidget the pointer is
    // merely stored, and the widget is not placed later.
    if (m_browserWidget && m_layout)
        m_layout->addWidget(m_browserWidget);
}

void KcCenterCefWidget::showLoading()
{
    if (m_movie)
        m_movie->start();
    if (m_loadingPage)
        m_loadingPage->show();
    if (m_browserWidget)
        m_browserWidget->hide();
}

void KcCenterCefWidget::showBrowser()
{
    if (m_movie)
        m_movie->stop();
    if (m_loadingPage)
        m_loadingPage->hide();
    if (m_browserWidget)
        m_browserWidget->show();
}

void KcCenterCefWidget::enterCourse(const QVariantList& arguments)
{
    if (arguments.size() < 3)
        return;
    const QString uid = arguments.at(0).toString();
    const int type = arguments.at(1).toInt();
    const QJsonDocument doc = KcJsonText::parse(arguments.at(2).toString().toUtf8());
    if (doc.isNull())
        return;
    QJsonObject course = doc.object();
    // Inserted after parsing, so these values win over the record's own: {"type":1} called with
    // type 2 goes on with 2.
    course.insert(QStringLiteral("uid"), uid);
    course.insert(QStringLiteral("type"), type);
    if (course.isEmpty() || !m_actionManager)
        return;
    if (IKcAction* action = m_actionManager->getAction(QLatin1String(KcCoursePageConstants::EnterClassRoomAction)))
        action->triggerAction(course);
}
