#pragma once

#include "kcscenariomain_global.h"
#include "kcscenario.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>

class KcClassRoomHomeWgt;

// The home screen ("ID_SCENARIO_MAIN"), opened after sign-in and after every lesson. Its window
// does the visible work; the scenario hands it the services and the way-back values of the last
// lesson, and lets it follow the sign-in and network state while the screen is current.
class KCSCENARIOMAIN_EXPORT KcScenarioMain : public KcScenario
{
    Q_OBJECT

public:
    // The argument is not passed on: the scenario has no Qt parent and lives for the whole run.
    explicit KcScenarioMain(QObject* parent = nullptr);
    ~KcScenarioMain() override;

    // Creates the home window once and hands it the services held.
    void initScenario() override;
    void showScenario() override;
    void hideScenario() override;
    // Keeps json's "property" for the window and follows the sign-in and network state.
    void checkInScenario(QJsonObject json) override;
    // Stops following them; the home screen hands nothing on.
    QJsonObject checkOutScenario() override;
    // Keeps the network centre and its login manager (in a member of its own).
    void setNetWorkManager(IKcNetWorkManager* manager) override;
    QWidget* getScenarioMainWindow() override;
    void receiveCommandLine(QJsonObject json) override;

    QJsonObject homeProperty() const { return m_property; }
    KcClassRoomHomeWgt* homeWindow() const { return m_homeWindow; }

private slots:
    void slotInternetStatusChanged(bool bStatus);

private:
    KcClassRoomHomeWgt* m_homeWindow = nullptr;
    QJsonObject m_property;
    IKcLoginManager* m_homeLoginManager = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
