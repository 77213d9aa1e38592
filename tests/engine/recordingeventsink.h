#pragma once

#include <ikceventhandler.h>

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <thread>

// Stands in for the main program's event handler: records every dispatched and sent event
// message with the thread it came on. Thread-safe (the SDK calls it on its threads).
class RecordingEventSink : public QObject, public IKcEventHandler
{
    Q_OBJECT

public:
    struct Event
    {
        QString kind; // "dispatch" or "send"
        QJsonObject message;
        std::thread::id thread;
    };

    QObject* getObject() override { return this; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void dispatchEvent(const QJsonObject& message) override { record(QStringLiteral("dispatch"), message); }
    void sendEvent(const QJsonObject& message) override { record(QStringLiteral("send"), message); }
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}

    // Called on the thread of each event, as the real handler's table would run.
    void setOnEvent(std::function<void(const Event&)> hook)
    {
        QMutexLocker lock(&m_mutex);
        m_hook = std::move(hook);
    }

    QList<Event> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QList<Event> events(const QString& kind, const QString& eventId) const
    {
        QList<Event> out;
        for (const Event& e : events()) {
            if (e.kind == kind && e.message.value(QStringLiteral("eventid")).toString() == eventId)
                out.append(e);
        }
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

private:
    void record(const QString& kind, const QJsonObject& message)
    {
        std::function<void(const Event&)> hook;
        Event event {kind, message, std::this_thread::get_id()};
        {
            QMutexLocker lock(&m_mutex);
            m_events.append(event);
            hook = m_hook;
        }
        if (hook)
            hook(event);
    }

    mutable QMutex m_mutex;
    QList<Event> m_events;
    std::function<void(const Event&)> m_hook;
};
