#pragma once

#include <functional>

#include "kcscenario.h"
#include "kcscenarioids.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

// A screen that writes every call the scenario manager makes into a shared log ("new home",
// "checkIn speaker", ...), keeps the switch JSONs it was checked in with and the services it
// held when it was initialised.
class RecordingScenario : public KcScenario
{
    Q_OBJECT

public:
    struct Services
    {
        IKcActionManager* actions = nullptr;
        IKcNetWorkManager* network = nullptr;
        IKcConfigManager* config = nullptr;
        IKcClassRoomManager* classroom = nullptr;
        IKcDeviceManger* devices = nullptr;
        IKcNetCommandsTransfor* transfor = nullptr;
        IKcEventHandler* handler = nullptr;
        IKcEventCenter* center = nullptr;
    };

    RecordingScenario(const QString& id, QObject* argument, QStringList* log)
        : KcScenario(argument)
        , m_argument(argument)
        , m_log(log)
    {
        m_scenarioID = id;
        record(QStringLiteral("new"));
    }

    static QString shortName(const QString& id)
    {
        if (id == QLatin1String(KcScenarioIds::Main))
            return QStringLiteral("home");
        if (id == QLatin1String(KcScenarioIds::SpeakerTeach))
            return QStringLiteral("speaker");
        if (id == QLatin1String(KcScenarioIds::ListenerTeach))
            return QStringLiteral("listener");
        return id;
    }

    void initScenario() override
    {
        m_atInit = {m_actionManager, m_netWorkManager,      m_configManager, m_classRoomManager,
                    m_deviceManager, m_netCommandsTransfor, m_eventHandler,  m_eventCenter};
        record(QStringLiteral("init"));
    }
    void showScenario() override
    {
        record(QStringLiteral("show"));
        if (onShow)
            onShow();
    }
    void hideScenario() override { record(QStringLiteral("hide")); }
    void checkInScenario(QJsonObject json) override
    {
        m_checkIns.append(json);
        record(QStringLiteral("checkIn"));
    }
    QJsonObject checkOutScenario() override
    {
        record(QStringLiteral("checkOut"));
        // Something the manager must not pass on.
        return QJsonObject{{"leftBy", m_scenarioID}};
    }

    QObject* constructorArgument() const { return m_argument; }
    // Runs at the end of each showing (a screen that leaves again as it is shown).
    std::function<void()> onShow;
    const Services& servicesAtInit() const { return m_atInit; }
    const QList<QJsonObject>& checkIns() const { return m_checkIns; }

private:
    void record(const QString& call) { m_log->append(call + QLatin1Char(' ') + shortName(m_scenarioID)); }

    QObject* m_argument = nullptr;
    QStringList* m_log = nullptr;
    Services m_atInit;
    QList<QJsonObject> m_checkIns;
};
