#pragma once

#include "qtsingleapplication.h"

#include <QAbstractNativeEventFilter>
#include <QJsonObject>
#include <QStringList>

class IKcScenarioManager;
class IKcWatchManager;

namespace KcPower {
enum class PowerEvent;
class PowerEventSource;
} // namespace KcPower

// The main program's application object: one instance per desktop, the decoded start
// parameters, the machine's suspend and resume as "isSystemSleeping", every event shown to the
// touch-keyboard watcher first, and the sign-in result that opens the home screen or ends the run.
class KcTandemApp : public QtSingleApplication, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The leading fields of a Windows MSG, as a "windows_generic_MSG" native event carries them.
    struct WindowsMessage
    {
        void* hwnd = nullptr;
        unsigned int message = 0;
        quintptr wParam = 0;
        qintptr lParam = 0;
    };

    KcTandemApp(const QString& appId, int& argc, char** argv);
    ~KcTandemApp() override;

    bool notify(QObject* receiver, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The start JSON for a parameter text: Base64 of a JSON document whose "property" is taken,
    // or "key|value" pairs joined by "&".
    static QJsonObject buildStartJson(const QString& parameterText);
    // buildStartJson(firstArgument(arguments)).
    static QJsonObject startParameters(const QStringList& arguments);
    // The argument after the program name; empty when there is none.
    static QString firstArgument(const QStringList& arguments);

    void setStartParameters(const QJsonObject& parameters) { m_startParameters = parameters; }
    QJsonObject currentStartParameters() const { return m_startParameters; }

    void setWatchManager(IKcWatchManager* manager) { m_watchManager = manager; }
    void setScenarioManager(IKcScenarioManager* manager) { m_scenarioManager = manager; }

public slots:
    void sltMessageReceived(QString message);
    void sltLoginStatus(bool bFlag);

private:
    void applyPowerEvent(KcPower::PowerEvent event);

    QJsonObject m_startParameters;
    IKcWatchManager* m_watchManager = nullptr;
    IKcScenarioManager* m_scenarioManager = nullptr;
    KcPower::PowerEventSource* m_powerEvents = nullptr;
};
