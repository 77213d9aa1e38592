#pragma once

#include "kcscenariomain_global.h"
#include "kcsystemclock.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

class QTcpSocket;

// Sets the computer's clock (the time of day) from a Daytime server once per run. Never shown:
// the home window holds it as a child.
class KCSCENARIOMAIN_EXPORT KcAdjustLocalTime : public QWidget
{
    Q_OBJECT

public:
    explicit KcAdjustLocalTime(QWidget* parent = nullptr);

    // The clock to set; the machine's clock unless a test hands its own (not owned).
    void setClock(IKcSystemClock* clock);
    // Asks the server named by the application properties once.
    void startSync();
    // Sets hour, minute and second from three decimal fields, keeping the nearest date and the
    // milliseconds; anything else is logged and changes nothing.
    void setSystemTimeOfDay(const QStringList& fields);

private slots:
    void slotOnReadReady();
    void slotOnConnected();

private:
    void takeReply(bool closed);
    void releaseSocket();

    QTcpSocket* m_socket = nullptr;
    bool m_connected = false;
    QByteArray m_received;
    KcSystemClock m_systemClock;
    IKcSystemClock* m_clock = &m_systemClock;
};
