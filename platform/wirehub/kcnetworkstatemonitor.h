#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// Tells whether the back end is reachable by connecting to the host and port of "HostAddress"
// now and then; reports the first state it finds, and afterwards each change.
class WIREHUB_EXPORT KcNetWorkStateMonitor : public QObject, public IKcNetWorkStateMonitor
{
    Q_OBJECT
public:
    explicit KcNetWorkStateMonitor(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    // "qtcpsocket" starts probing and answers 0; any other mode answers -1 and changes nothing.
    int setCheckMode(QString mode) override;

    void setCheckInterval(int ms);
    int checkInterval() const { return m_checkInterval; }
    void setProbeTimeout(int ms);
    int probeTimeout() const { return m_probeTimeout; }

    bool hasState() const { return m_hasState; }
    bool isOnline() const { return m_online; }

signals:
    void sglNetWorkState(bool online);

private:
    void probe();
    void finishProbe(bool reachable);

    QTcpSocket m_socket;
    QTimer m_intervalTimer;
    QTimer m_probeTimer;
    QString m_mode;
    QString m_lastTarget;
    int m_checkInterval;
    int m_probeTimeout;
    bool m_probing = false;
    bool m_hasState = false;
    bool m_online = false;
};
