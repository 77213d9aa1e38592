/*
 * Test double for the event handler. Calls that matter to a test go into one shared text log, so
 * their order across kinds can be checked, while dispatched and sent messages are also kept whole
 * in two separate lists. The accessors return references to the live lists, so a held reference
 * changes with later calls and is emptied by clear().
 */
#pragma once

#include "ikceventhandler.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// Records the calls made on the event handler, the messages handed to it for dispatch and the
// messages the classroom sends to the other classrooms.
class RecordingEventHandler : public QObject, public IKcEventHandler
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void reserved(void*) override {}
    void joinCourseGroup(int appId, QString identifier, int accountType, QString sign) override
    {
        // This is the only entry that carries its arguments, e.g. "joinCourseGroup(3,abc,1,xyz)";
        // the others hold the bare method name.
        m_calls.append(QStringLiteral("joinCourseGroup(%1,%2,%3,%4)")
                           .arg(appId)
                           .arg(identifier)
                           .arg(accountType)
                           .arg(sign));
    }
    void dispatchEvent(const QJsonObject& message) override
    {
        m_calls.append(QStringLiteral("dispatchEvent"));
        m_dispatched.append(message);
    }
    void sendEvent(const QJsonObject& message) override
    {
        m_calls.append(QStringLiteral("sendEvent"));
        m_sent.append(message);
    }
    void setCourseInfo(const QJsonObject&) override { m_calls.append(QStringLiteral("setCourseInfo")); }
    void setHttpRequester(IKcHttpRequester*) override {}

    const QStringList& calls() const { return m_calls; }
    const QList<QJsonObject>& dispatched() const { return m_dispatched; }
    const QList<QJsonObject>& sent() const { return m_sent; }
    // The "eventid" of each dispatched message, in order.
    QStringList eventIds() const
    {
        // A message whose "eventid" is missing or not a string adds an empty string, so index i
        // here still matches index i of dispatched().
        QStringList ids;
        for (const QJsonObject& message : m_dispatched)
            ids.append(message.value(QStringLiteral("eventid")).toString());
        return ids;
    }
    void clear()
    {
        m_calls.clear();
        m_dispatched.clear();
        m_sent.clear();
    }

signals:
    void signalOnReceiveSwitchVideo(const QJsonObject& params);

private:
    QStringList m_calls;
    QList<QJsonObject> m_dispatched;
    QList<QJsonObject> m_sent;
};
