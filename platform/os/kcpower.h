#pragma once

#include "kcos_global.h"

#include <QObject>

// Power: keeping the system and display awake, and suspend/resume notices.
namespace KcPower {

enum class PowerEvent {
    None,
    Suspend,          // the machine is about to sleep (PBT_APMSUSPEND)
    ResumeAutomatic,  // the machine woke up (PBT_APMRESUMEAUTOMATIC)
};

constexpr unsigned kWmPowerBroadcast = 536;
constexpr unsigned long kPbtApmSuspend = 4;
constexpr unsigned long kPbtApmResumeAutomatic = 18;

// Maps a Windows power-broadcast message to an event. Any other message or wParam is None
// (a resume by user input alone, wParam 7, changes nothing).
KCOS_EXPORT PowerEvent mapPowerBroadcast(unsigned message, unsigned long wParam);

// Asks the desktop session and the login manager to keep the system and display awake while
// the process runs (SetThreadExecutionState with ES_CONTINUOUS | ES_SYSTEM_REQUIRED |
// ES_DISPLAY_REQUIRED on Windows). Returns false, with a log line, where neither can be asked.
KCOS_EXPORT bool keepSystemAndDisplayAwake();

// Reports the machine's suspend and resume (from the login manager's PrepareForSleep signal).
class KCOS_EXPORT PowerEventSource : public QObject
{
    Q_OBJECT
public:
    explicit PowerEventSource(QObject* parent = nullptr);
    ~PowerEventSource() override;

    // False where the system bus or the login manager is not there.
    bool isConnected() const { return m_connected; }

signals:
    void powerEvent(KcPower::PowerEvent event);

private slots:
    void sltPrepareForSleep(bool sleeping);

private:
    bool m_connected = false;
};

} // namespace KcPower

Q_DECLARE_METATYPE(KcPower::PowerEvent)
