/*
 * Logs calls to the event handler as text in one list, in the order they arrive, so a test can
 * compare the whole sequence with a string list. Only joinCourseGroup() writes its arguments as
 * well; the other logged calls leave just their name.
 */
#pragma once

#include "ikceventhandler.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// Records the calls the classroom actions make on the event handler.
class RecordingEventHandler : public QObject, public IKcEventHandler
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void reserved(void*) override {}
    void joinCourseGroup(int appId, QString identifier, int accountType, QString sign) override
    {
        // Empty texts leave nothing between the commas: zero, empty, zero and empty give
        // "joinCourseGroup(0,,0,)".
        m_calls.append(QStringLiteral("joinCourseGroup(%1,%2,%3,%4)")
                           .arg(appId)
                           .arg(identifier)
                           .arg(accountType)
                           .arg(sign));
    }
    void dispatchEvent(const QJsonObject&) override { m_calls.append(QStringLiteral("dispatchEvent")); }
    void sendEvent(const QJsonObject&) override { m_calls.append(QStringLiteral("sendEvent")); }
    void setCourseInfo(const QJsonObject&) override { m_calls.append(QStringLiteral("setCourseInfo")); }
    void setHttpRequester(IKcHttpRequester*) override {}

    const QStringList& calls() const { return m_calls; }

signals:
    void signalOnReceiveSwitchVideo(const QJsonObject& params);

private:
    QStringList m_calls;
};
