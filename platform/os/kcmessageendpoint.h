#pragma once

#include "kcos_global.h"

#include <QByteArray>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// This process's message endpoint: the local socket others find and post to (see
// KcWindowMessages). Passes on each known message name; unknown and overlong ones are dropped
// with a log line.
class KCOS_EXPORT KcMessageEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit KcMessageEndpoint(QObject* parent = nullptr);
    ~KcMessageEndpoint() override;

    // Listens at this process's endpoint path; false (with a log line) when it cannot.
    bool open();

signals:
    void messageReceived(const QByteArray& name);

private:
    void onNewConnection();
    void readFrom(QLocalSocket* socket);
    void dropOverlong(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
