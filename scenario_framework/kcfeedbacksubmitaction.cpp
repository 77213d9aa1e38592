/*
 * Collects feedback text, contact and uid, sends them through the network manager's requester and
 * turns the answer into one signal. Parameters pass from the "property" object into members and
 * from there into the property info, which slotTriggered() reads when it builds the request.
 * Listening starts with each send and ends with the answer whose mark equals the feedback path.
 */
#include "kcfeedbacksubmitaction.h"

#include "ikcnetworkmanager.h"
#include "kcapplicationactionsconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QVariant>

using namespace KcAppActions;

namespace {
// Read anew when sending and when matching the answer, so the application property has to keep its
// value while a request is out.
QString feedbackPath()
{
    return QCoreApplication::instance()->property(ApiUserfeedback).toString();
}
} // namespace

KcFeedbackSubmitAction::KcFeedbackSubmitAction(IKcScenarioManager* manager, IKcNetWorkManager* network,
                                               QObject* parent)
    : KcBaseCustomAction(parent)
    , m_scenarioManager(manager)
    , m_network(network)
    , m_httpRequester(network ? network->getHttpRequester() : nullptr)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcFeedbackSubmitAction::slotTriggered));
}

KcFeedbackSubmitAction::~KcFeedbackSubmitAction() = default;

void KcFeedbackSubmitAction::triggerAction(const QJsonObject& info)
{
    setPropertyInfo(info);
    takeParameters(info.value(QLatin1String(KeyProperty)).toObject());
    slotTriggered();
}

// Merges new parameters over the remembered ones. A key that is absent keeps its earlier value:
// after {"feedback":"a","contact":"b"}, a call with {"feedback":"c"} sends "c" with contact "b". A
// key that is present but not a string, such as null, empties the member.
void KcFeedbackSubmitAction::takeParameters(const QJsonObject& parameters)
{
    const auto take = [&parameters](const char* key, QString& member) {
        const QJsonValue value = parameters.value(QLatin1String(key));
        if (!value.isUndefined())
            member = value.toString();
    };
    take(KeyFeedback, m_feedback);
    take(KeyContact, m_contact);
    take(KeyUid, m_uid);

    // The merged values are stored flat, because slotTriggered() looks the keys up at the top
    // level and not under "property".
    QJsonObject held = parameters;
    held.insert(QLatin1String(KeyFeedback), m_feedback);
    held.insert(QLatin1String(KeyContact), m_contact);
    held.insert(QLatin1String(KeyUid), m_uid);
    replacePropertyInfo(held);
}

void KcFeedbackSubmitAction::triggerAction()
{
    slotTriggered();
}

void KcFeedbackSubmitAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcFeedbackSubmitAction::slotTriggered()
{
    if (!m_httpRequester)
        return;
    QObject* requester = m_httpRequester->getObject();
    if (!requester) {
        qWarning() << "feedback not sent: the HTTP requester has no object";
        return;
    }
    // The unique connection keeps a second submit, made before the answer arrives, from having the
    // slot called twice for one answer.
    connect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
            SLOT(sltRequestReturn(QString,QJsonObject,QString)), Qt::UniqueConnection);
    const QJsonObject info = propertyInfo();
    QMap<QString, QString> params;
    for (const char* key : {KeyContact, KeyFeedback, KeyUid})
        params.insert(QLatin1String(key), info.value(QLatin1String(key)).toString());
    m_httpRequester->sendRequest(params, feedbackPath(), QString(), FeedbackRequestFlag);
}

void KcFeedbackSubmitAction::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    // The requester is shared: answers to other requests leave the wait for ours standing.
    if (mark != feedbackPath())
        return;
    // The requester pointer needs no check here: this slot is connected only after slotTriggered()
    // has found it non-null.
    if (QObject* requester = m_httpRequester->getObject())
        disconnect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(sltRequestReturn(QString,QJsonObject,QString)));
    const QJsonValue success = jsonObj.value(QLatin1String(KeySuccess));
    if (success.isUndefined()) {
        qWarning() << "feedback answer without \"success\": no result to show";
        return;
    }
    // Only a JSON true counts as success; a number or a string such as "true" is reported as
    // false.
    emit signalFeedbackResult(success.toBool());
}
