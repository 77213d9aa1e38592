/*
 * Gives the device manager tests an event handler that stores each dispatched message in arrival
 * order and acts on none. Tests compare either the whole messages or just their ids.
 */
#pragma once

#include "ikceventhandler.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// Records the messages the companion-device link hands to the event handler.
class RecordingEventHandler : public QObject, public IKcEventHandler
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void dispatchEvent(const QJsonObject& message) override { m_dispatched.append(message); }
    void sendEvent(const QJsonObject&) override {}
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}

    const QList<QJsonObject>& dispatched() const { return m_dispatched; }
    // Keeps one entry per message, with an empty string where the id is missing or is no text, so
    // positions match those in dispatched().
    QStringList eventIds() const
    {
        QStringList ids;
        for (const QJsonObject& message : m_dispatched)
            ids.append(message.value(QStringLiteral("eventid")).toString());
        return ids;
    }
    void clear() { m_dispatched.clear(); }

private:
    QList<QJsonObject> m_dispatched;
};
