#pragma once

#include "kcscenariolistener_global.h"
#include "kcscenario.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>

class KcScenarioListenerTeachWindow;

// A listener classroom's teaching screen ("ID_SCENARIO_LISTENERTEACH"): one window built once and
// kept for the whole run, given the course record at check-in and following the lesson's events
// from check-in to check-out.
class KCSCENARIOLISTENER_EXPORT KcScenarioListenerTeach : public KcScenario
{
    Q_OBJECT

public:
    // The argument is not passed on: the scenario has no Qt parent and lives for the whole run.
    explicit KcScenarioListenerTeach(QObject* parent = nullptr);
    ~KcScenarioListenerTeach() override;

    // Creates the window once and hands it the services held.
    void initScenario() override;
    void showScenario() override;
    void hideScenario() override;
    // Keeps json's "property" as the course record, gives it to the window and the event handler
    // and follows the lesson's signals.
    void checkInScenario(QJsonObject json) override;
    // Stops following them; returns the course record.
    QJsonObject checkOutScenario() override;
    QWidget* getScenarioMainWindow() override;
    void receiveCommandLine(QJsonObject json) override;

    QJsonObject courseRecord() const { return m_property; }
    KcScenarioListenerTeachWindow* teachWindow() const { return m_window; }

private:
    QJsonObject m_property;
    KcScenarioListenerTeachWindow* m_window = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
