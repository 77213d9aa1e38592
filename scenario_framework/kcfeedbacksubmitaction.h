#pragma once

#include "kcbasecustomaction.h"

#include <QString>

class IKcHttpRequester;
class IKcNetWorkManager;
class IKcScenarioManager;

// Posts the user's feedback to the back end and reports whether the back end took it.
class KcFeedbackSubmitAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcFeedbackSubmitAction(IKcScenarioManager* manager, IKcNetWorkManager* network, QObject* parent);
    ~KcFeedbackSubmitAction() override;

    // info: {"property": {"feedback", "contact", "uid"}} (any of them).
    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

signals:
    // The back end's "success" for the feedback; not emitted for an answer without it.
    void signalFeedbackResult(bool success);

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

private:
    void takeParameters(const QJsonObject& parameters);

    IKcScenarioManager* m_scenarioManager = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;
    QString m_feedback;
    QString m_contact;
    QString m_uid;
};
