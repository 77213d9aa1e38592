/*
 * Plays the relay in memory. mUpdateData() queues a range, answer() takes the oldest one, copies
 * the matching messages to m_fetched and signals, and mReceiveData() hands them over and leaves
 * m_fetched empty. Outside a room, posts and range requests are dropped.
 */
#include "scriptedrelay.h"

bool ScriptedRelay::mSendDataToServer(QJsonObject message)
{
    if (!inRoom)
        return false;
    sent.append(message);
    return true;
}

void ScriptedRelay::mUpdateData(qint64 startSeq, qint64 endSeq)
{
    if (!inRoom)
        return;
    requests.append({startSeq, endSeq});
    openRequests.append({startSeq, endSeq});
}

QMap<qint64, QString> ScriptedRelay::mReceiveData()
{
    QMap<qint64, QString> taken;
    taken.swap(m_fetched);
    return taken;
}

void ScriptedRelay::setRoomID(QString name)
{
    room = name;
    inRoom = true;
}

void ScriptedRelay::exitRoom(QString)
{
    inRoom = false;
}

void ScriptedRelay::publish(qint64 seq, const QString& text)
{
    roomMessages.insert(seq, text);
    emit sigIndexUpdate(seq);
}

bool ScriptedRelay::answer(bool ok)
{
    if (openRequests.isEmpty())
        return false;
    const QPair<qint64, qint64> range = openRequests.takeFirst();
    if (ok) {
        for (auto it = roomMessages.constBegin(); it != roomMessages.constEnd(); ++it) {
            // Of messages 1 to 3, the range 2 to -1 takes 2 and 3.
            if (it.key() >= range.first && (range.second == -1 || it.key() <= range.second))
                m_fetched.insert(it.key(), it.value());
        }
    }
    // Emitted after m_fetched is filled, so a directly connected slot can already collect the
    // messages.
    emit sigNewDataReady(ok);
    return true;
}
