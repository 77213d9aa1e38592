#pragma once

#include <ikceventhandler.h>

#include <QJsonObject>
#include <QList>
#include <QObject>

// Stands in for the main program's event handler: records the messages sent to the course group
// and emits the whiteboard signals a received stroke or eraser event would.
class RecordingNetHandler : public QObject, public IKcEventHandler
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void dispatchEvent(const QJsonObject&) override {}
    void sendEvent(const QJsonObject& message) override { m_sent.append(message); }
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}

    QList<QJsonObject> m_sent;

signals:
    void signalNetCanvasNewStroke(QJsonObject params);
    void signalNetCanvasEraser(QJsonObject params);
};
