#pragma once

#include "kcbasecustomaction.h"

#include <QString>

class IKcScenario;

// Keeps the window state a screen asks for ("state" of the trigger), read back through the
// property "windowState"; it changes nothing by itself.
class KcSwitchWindowStateAction : public KcBaseCustomAction
{
    Q_OBJECT
    Q_PROPERTY(QString windowState READ windowState WRITE setWindowState)

public:
    KcSwitchWindowStateAction(IKcScenario** current, QObject* parent);
    ~KcSwitchWindowStateAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

    QString windowState() const { return m_windowState; }
    void setWindowState(const QString& state) { m_windowState = state; }

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcScenario** m_currentScenario = nullptr;
    QString m_windowState;
};
