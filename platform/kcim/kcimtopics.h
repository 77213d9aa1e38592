#pragma once

#include <QString>

// The MQTT topics of the IM client, all under "kcim/<application id>/":
//   registry/<group>           retained: {"owner": uid, "created": ms} once the group exists
//   member/<group>/<uid>       retained: {"uid": uid, "joined": ms} once uid joined the group
//   group/<group>/<sender>     the group's messages; the last level is the sender's user id
//   probe/<uid>                empty publications whose acknowledgement orders the broker's answers
//   session/<uid>              retained: the random id of uid's latest sign-in
//   ctl/<group>/<sender>       the members' bookkeeping of the group's messages (newest numbers,
//                              requests to send again, numbers no longer kept)
// The sender's level lets a broker ACL ("pattern write kcim/+/group/+/%u") vouch for the sender.
namespace KcIMTopics {

// An id is usable as one topic level: non-empty, at most MaxIdBytes of UTF-8, no "/", "+", "#" or NUL.
bool isValidId(const QString& id);

QString registryTopic(qint64 appId, const QString& groupId);
QString memberTopic(qint64 appId, const QString& groupId, const QString& uid);
QString groupMessageTopic(qint64 appId, const QString& groupId, const QString& senderUid);
QString groupSubscription(qint64 appId, const QString& groupId);
QString probeTopic(qint64 appId, const QString& uid);
QString sessionTopic(qint64 appId, const QString& uid);
QString controlTopic(qint64 appId, const QString& groupId, const QString& senderUid);
QString controlSubscription(qint64 appId, const QString& groupId);

// The parts of a group message topic; false when the topic is not one of this application's.
bool parseGroupMessageTopic(qint64 appId, const QString& topic, QString* groupId, QString* senderUid);
bool parseControlTopic(qint64 appId, const QString& topic, QString* groupId, QString* senderUid);

} // namespace KcIMTopics
