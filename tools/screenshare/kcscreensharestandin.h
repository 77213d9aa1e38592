#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class KcHandOverSegment;
class KcMessageEndpoint;
class QTimer;

// Takes the classroom's hand-over: the Base64 argument, then each INIT through the segment
// "data"; ends on STOP or when the classroom program is gone. Writes down every record and
// message it gets.
class KcScreenShareStandIn : public QObject
{
    Q_OBJECT

public:
    KcScreenShareStandIn(const QString& recordFile, QObject* parent = nullptr);
    ~KcScreenShareStandIn() override;

    // False when the argument is no hand-over record or the endpoint cannot be opened.
    bool start(const QByteArray& argument);

private:
    void onMessage(const QByteArray& name);
    void takeRecord(const QByteArray& text);
    void checkParent();
    void note(const QJsonObject& line);

    QString m_recordFile;
    KcMessageEndpoint* m_endpoint = nullptr;
    KcHandOverSegment* m_segment = nullptr;
    QTimer* m_parentWatch = nullptr;
    qint64 m_parentPid = 0;
};
