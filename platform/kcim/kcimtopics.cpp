/*
 * Builds the topic strings by plain concatenation under one root per application id, and takes
 * apart those of group messages and control messages. The builders insert ids unchecked, so an id
 * containing "/" or "+" would change the shape of the topic; isValidId is the test to apply
 * beforehand. The parsers apply it themselves to the ids they cut out.
 */
#include "kcimtopics.h"

#include "kcimconstants.h"

#include <QStringList>

namespace KcIMTopics {

namespace {

QString root(qint64 appId)
{
    return QStringLiteral("kcim/%1/").arg(appId);
}

} // namespace

bool isValidId(const QString& id)
{
    // The limit counts UTF-8 bytes, not characters: "é" uses two of them.
    if (id.isEmpty() || id.toUtf8().size() > KcIMConstants::MaxIdBytes)
        return false;
    for (const QChar c : id) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.isNull())
            return false;
    }
    return true;
}

QString registryTopic(qint64 appId, const QString& groupId)
{
    return root(appId) + QStringLiteral("registry/") + groupId;
}

QString memberTopic(qint64 appId, const QString& groupId, const QString& uid)
{
    return root(appId) + QStringLiteral("member/") + groupId + QLatin1Char('/') + uid;
}

QString groupMessageTopic(qint64 appId, const QString& groupId, const QString& senderUid)
{
    return root(appId) + QStringLiteral("group/") + groupId + QLatin1Char('/') + senderUid;
}

QString groupSubscription(qint64 appId, const QString& groupId)
{
    // "+" is MQTT's wildcard for exactly one level, so "kcim/7/group/g1/+" matches what
    // groupMessageTopic builds for g1, whoever sends.
    return root(appId) + QStringLiteral("group/") + groupId + QStringLiteral("/+");
}

QString probeTopic(qint64 appId, const QString& uid)
{
    return root(appId) + QStringLiteral("probe/") + uid;
}

QString sessionTopic(qint64 appId, const QString& uid)
{
    return root(appId) + QStringLiteral("session/") + uid;
}

QString controlTopic(qint64 appId, const QString& groupId, const QString& senderUid)
{
    return root(appId) + QStringLiteral("ctl/") + groupId + QLatin1Char('/') + senderUid;
}

QString controlSubscription(qint64 appId, const QString& groupId)
{
    return root(appId) + QStringLiteral("ctl/") + groupId + QStringLiteral("/+");
}

namespace {

bool parseTwoLevels(const QString& prefix, const QString& topic, QString* groupId, QString* senderUid)
{
    if (!topic.startsWith(prefix))
        return false;
    // split keeps empty parts, so "g1/" yields an empty second id that isValidId refuses, and
    // "g1/u1/x" yields three parts. The outputs are written only on success.
    const QStringList levels = topic.mid(prefix.size()).split(QLatin1Char('/'));
    if (levels.size() != 2 || !isValidId(levels.at(0)) || !isValidId(levels.at(1)))
        return false;
    *groupId = levels.at(0);
    *senderUid = levels.at(1);
    return true;
}

} // namespace

bool parseControlTopic(qint64 appId, const QString& topic, QString* groupId, QString* senderUid)
{
    return parseTwoLevels(root(appId) + QStringLiteral("ctl/"), topic, groupId, senderUid);
}

bool parseGroupMessageTopic(qint64 appId, const QString& topic, QString* groupId, QString* senderUid)
{
    return parseTwoLevels(root(appId) + QStringLiteral("group/"), topic, groupId, senderUid);
}

} // namespace KcIMTopics
