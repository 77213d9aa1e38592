/*
 * Adds a user to the classroom when the engine reports a join. A user already known is re-added
 * from the uid alone, while an unknown one is first looked up at the back end and added when the
 * answer arrives. Triggers pass through a signal, so the work runs in this object's thread. Open
 * lookups are kept by uid with the path they were sent to, and the action listens to the shared
 * requester until none is left.
 */
#include "kceventuserjoinaction.h"

#include "ikcclassroommanager.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcactionids.h"
#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"
#include "kcscenarioactionsconstants.h"
#include "kcuserinforeply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace {
QString appText(const char* name)
{
    // A property that was never set reads as empty text.
    return QCoreApplication::instance()->property(name).toString();
}

// The uid a user-info request asked for, read back from its address.
bool requestedUid(const QString& requestUrl, quint32* uid)
{
    // The answer signal has no uid argument, so the address is what ties an answer to its lookup:
    // a query with uid=42 gives 42, one without a uid is refused.
    const QUrlQuery query{QUrl(requestUrl)};
    return KcEngineEventMessage::decimalUid(
            query.queryItemValue(QLatin1String(KcEngineEvent::KeyUid), QUrl::FullyDecoded), uid);
}
} // namespace

KcEventUserJoinAction::KcEventUserJoinAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network)
    : KcBaseCustomAction(nullptr)
    , m_classRoomManager(classroom)
    , m_network(network)
    , m_httpRequester(network ? network->getHttpRequester() : nullptr)
{
    setID(QLatin1String(KcActionIds::UserJoin));
    connect(this, &KcEventUserJoinAction::signalThreadTriggerer, this, &KcEventUserJoinAction::slotThreadTrigger);
}

KcEventUserJoinAction::~KcEventUserJoinAction() = default;

void KcEventUserJoinAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    emit signalThreadTriggerer(info);
}

void KcEventUserJoinAction::triggerAction()
{
    emit signalThreadTriggerer(propertyInfo());
}

void KcEventUserJoinAction::slotThreadTrigger(QJsonObject info)
{
    const quint32 uid = KcEngineEventMessage(info).uid();
    if (!m_classRoomManager)
        return;
    // 0 is what the message reader returns for a missing or malformed uid, so it cannot stand for
    // a user.
    if (uid == 0) {
        qWarning().noquote() << "user join: the event names no uid (\"property\".\"uid\" must be a whole number); ignored";
        return;
    }
    IKcUser* user = m_classRoomManager->getUser(uid);
    if (!user) {
        lookUp(uid);
        return;
    }
    // A repeated join of an active user changes nothing.
    if (user->getStatus() != UserStatusActive)
        m_classRoomManager->addUser(QJsonObject{{QLatin1String(KcEngineEvent::KeyUid), QString::number(uid)}}, true,
                                    false);
}

void KcEventUserJoinAction::lookUp(quint32 uid)
{
    if (!m_httpRequester)
        return;
    QObject* requester = m_httpRequester->getObject();
    if (!requester) {
        qWarning() << "user join: the HTTP requester has no object; uid" << uid << "is not looked up";
        return;
    }
    // One connection for all lookups in flight.
    connect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
            SLOT(sltRequestReturn(QString,QJsonObject,QString)), Qt::UniqueConnection);
    m_requestPath = appText(KcEngineEvent::ApiUserInfoProperty);
    // Recorded, like the connection above, before the request goes out, so that an answer
    // delivered during the send already finds its entry.
    m_pendingLookups.insert(uid, m_requestPath);
    QMap<QString, QString> params;
    params.insert(QLatin1String(KcEngineEvent::KeyUid), QString::number(uid));
    m_httpRequester->sendRequestEx(params, m_requestPath, appText(KcAppProperty::HostAddress), 0);
}

void KcEventUserJoinAction::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    quint32 uid = 0;
    if (!requestedUid(requestUrl, &uid))
        return;
    // Other requests share this signal, so both the uid and the path must match an open lookup.
    const auto pending = m_pendingLookups.constFind(uid);
    if (pending == m_pendingLookups.constEnd() || pending.value() != mark)
        return;
    // Removed before the answer is judged: an unusable answer also closes the lookup, and a later
    // join event for that uid starts a new one.
    m_pendingLookups.erase(pending);
    // With 42 and 43 open, the answer for 42 must leave the connection in place or the one for 43
    // would go unheard.
    if (m_pendingLookups.isEmpty())
        stopListening();

    const KcUserInfoReply reply(jsonObj);
    if (!reply.hasRecord()) {
        qWarning().noquote() << QStringLiteral("user join: the user-info answer for uid %1 is unusable (%2); no user added")
                                        .arg(uid)
                                        .arg(reply.problem());
        return;
    }
    if (m_classRoomManager)
        m_classRoomManager->addUser(reply.record(), true, false);
}

void KcEventUserJoinAction::stopListening()
{
    // Cuts just this signal from this slot; other connections to the requester stay.
    if (QObject* requester = m_httpRequester ? m_httpRequester->getObject() : nullptr)
        disconnect(requester, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(sltRequestReturn(QString,QJsonObject,QString)));
}
