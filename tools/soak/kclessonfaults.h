#pragma once

#include <QList>
#include <QPair>
#include <QString>

class KcLessonRig;

// The faults a soak run puts on the lesson: the broker killed and, after a pause, started again
// on its port; the whiteboard service refusing its routes, then serving again; the back end
// killed and started again on its port with its store; and the listener's canvas program killed.
// Each records when it happened (milliseconds since the epoch).
class KcLessonFaults
{
public:
    explicit KcLessonFaults(KcLessonRig* rig);

    // Kills the broker (SIGKILL, as a crash would end it). False with *error when it was not running.
    bool killBroker(QString* error);
    // Starts it again on the same port; false with *error when it did not come up.
    bool restartBroker(QString* error);
    bool setServiceRefusing(bool refusing, QString* error);
    // Kills the back end (SIGKILL); starts it again, false with *error when it did not come up.
    void killBackEnd();
    bool restartBackEnd(QString* error);
    // Kills the listener's canvas program; its pid, 0 when none ran.
    qint64 killListenerCanvas();

    // When the broker was down: [killed, accepting again].
    QList<QPair<qint64, qint64>> brokerOutages() const { return m_brokerOutages; }
    int brokerRestarts() const { return m_brokerOutages.size(); }
    bool brokerDownAt(qint64 fromMs, qint64 toMs) const;
    QPair<qint64, qint64> serviceOutage() const { return m_serviceOutage; }
    QPair<qint64, qint64> backEndOutage() const { return m_backEndOutage; }
    qint64 canvasKilledAtMs() const { return m_canvasKilledAtMs; }

private:
    KcLessonRig* m_rig;
    QList<QPair<qint64, qint64>> m_brokerOutages;
    qint64 m_brokerKilledAtMs = 0;
    QPair<qint64, qint64> m_serviceOutage{0, 0};
    QPair<qint64, qint64> m_backEndOutage{0, 0};
    qint64 m_canvasKilledAtMs = 0;
};
