/*
 * Posts a course-action report and spaces its re-posts on behalf of derived actions. The intended
 * order is beginReport, then postReport; the answer arrives in the derived class's
 * sltRequestReturn, which can call scheduleRepost after a failure, and the timer then leads to
 * repostReport. That slot is found by its text signature at run time, so its name and argument
 * types must match exactly. The re-post counter and the timer are the state that ties these steps
 * together.
 */
#include "kccoursereportaction.h"

#include "ikcnetworkmanager.h"
#include "kcscenarioactionsconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {
QString appText(const char* name)
{
    // Without an application object, or with the property unset, the result is an empty string.
    return qApp ? QCoreApplication::instance()->property(name).toString() : QString();
}
} // namespace

KcCourseReportAction::KcCourseReportAction(IKcNetWorkManager* network, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_network(network)
    , m_httpRequester(network ? network->getHttpRequester() : nullptr)
    , m_retryLimit(KcCourseAction::DefaultRetryLimit)
{
    // Single shot, so each further wait has to be armed through scheduleRepost, where the bound is
    // checked.
    m_retryDelay.setSingleShot(true);
    m_retryDelay.setInterval(KcCourseAction::DefaultRetryDelayMs);
    connect(&m_retryDelay, &QTimer::timeout, this, [this] { repostReport(); });
}

KcCourseReportAction::~KcCourseReportAction() = default;

void KcCourseReportAction::setReportRetryLimit(int limit)
{
    // A negative limit becomes 0, which turns re-posting off.
    m_retryLimit = qMax(0, limit);
}

void KcCourseReportAction::setReportRetryDelay(int milliseconds)
{
    // A wait already running starts over with the new interval.
    m_retryDelay.setInterval(qMax(0, milliseconds));
}

QMap<QString, QString> KcCourseReportAction::reportParams(const QString& courseId,
                                                          const QString& actionType,
                                                          const QString& code)
{
    QMap<QString, QString> params;
    params.insert(QLatin1String(KcCourseAction::KeyCourseId), courseId);
    params.insert(QLatin1String(KcCourseAction::KeyActionType), actionType);
    params.insert(QLatin1String(KcCourseAction::KeyCode), code);
    return params;
}

QMap<QString, QString> KcCourseReportAction::userReportParams(const QString& courseId,
                                                              const QString& actionType,
                                                              const QString& uid)
{
    QMap<QString, QString> params;
    params.insert(QLatin1String(KcCourseAction::KeyCourseId), courseId);
    params.insert(QLatin1String(KcCourseAction::KeyActionType), actionType);
    params.insert(QLatin1String(KcCourseAction::KeyUid), uid);
    return params;
}

void KcCourseReportAction::beginReport()
{
    // A pending re-post belongs to the earlier report; left running, it would fire during the new
    // one and use up its count.
    m_retryDelay.stop();
    m_reposts = 0;
}

void KcCourseReportAction::postReport(const QMap<QString, QString>& params)
{
    if (!m_httpRequester)
        return;
    QObject* requester = m_httpRequester->getObject();
    if (!requester) {
        qDebug() << "course action report dropped: the HTTP requester has no object";
        return;
    }
    // One connection however often the report is posted before an answer comes.
    connect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
            SLOT(sltRequestReturn(QString,QJsonObject,QString)), Qt::UniqueConnection);
    // Path and host are read again for each post, so a changed application property takes effect
    // with the next one.
    m_reportPath = appText(KcAppProperty::ApiCourseAction);
    m_httpRequester->sendRequest(params, m_reportPath, appText(KcAppProperty::HostAddress), 0);
}

void KcCourseReportAction::stopListening()
{
    if (!m_httpRequester)
        return;
    // Later answers no longer reach this action until postReport connects it again.
    if (QObject* requester = m_httpRequester->getObject())
        disconnect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(sltRequestReturn(QString,QJsonObject,QString)));
}

bool KcCourseReportAction::scheduleRepost()
{
    // With a limit of 3, calls that find the counter at 0, 1 and 2 arm the timer; the fourth finds
    // 3 and returns false, arming nothing.
    if (m_reposts >= m_retryLimit)
        return false;
    ++m_reposts;
    m_retryDelay.start();
    return true;
}
