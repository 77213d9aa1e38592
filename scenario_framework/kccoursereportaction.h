#pragma once

#include "kcbasecustomaction.h"

#include <QMap>
#include <QString>
#include <QTimer>

class IKcHttpRequester;
class IKcNetWorkManager;

// Base of the actions that post a course-action report to the back end: sends it through the
// network centre's shared requester and re-posts it, spaced and a bounded number of times,
// when the back end answers "success" false. The action's own work never waits on the answer.
// Derived classes declare the slot sltRequestReturn(QString,QJsonObject,QString).
class KCSCENARIOACTIONS_EXPORT KcCourseReportAction : public KcBaseCustomAction
{
    Q_OBJECT
    // How many times one report is re-posted after failures, and the pause before each.
    Q_PROPERTY(int ReportRetryLimit READ reportRetryLimit WRITE setReportRetryLimit)
    Q_PROPERTY(int ReportRetryDelay READ reportRetryDelay WRITE setReportRetryDelay)

public:
    KcCourseReportAction(IKcNetWorkManager* network, QObject* parent);
    ~KcCourseReportAction() override;

    int reportRetryLimit() const { return m_retryLimit; }
    void setReportRetryLimit(int limit);
    int reportRetryDelay() const { return m_retryDelay.interval(); }
    void setReportRetryDelay(int milliseconds);

    // The report of the signed-in classroom ("sa_code").
    static QMap<QString, QString> reportParams(const QString& courseId, const QString& actionType,
                                               const QString& code);
    // The report about another classroom ("sa_uid").
    static QMap<QString, QString> userReportParams(const QString& courseId, const QString& actionType,
                                                   const QString& uid);

protected:
    bool hasRequester() const { return m_httpRequester != nullptr; }
    // Starts a new report: forgets the re-posts of an earlier one.
    void beginReport();
    // Connects the answer slot, remembers the API path and sends the report.
    void postReport(const QMap<QString, QString>& params);
    void stopListening();
    // Arms the next re-post; false when the bound is reached (the caller logs the loss).
    bool scheduleRepost();
    int repostCount() const { return m_reposts; }
    // Sends the report again; called by the re-post timer.
    virtual void repostReport() = 0;

    QString m_reportPath;

private:
    IKcNetWorkManager* m_network = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;
    int m_retryLimit = 0;
    int m_reposts = 0;
    QTimer m_retryDelay;
};
