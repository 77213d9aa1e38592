#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

class IKcModule;
class IKcSwitchModuleController;

namespace ControllerAction {

// What the two roaming actions share: the "rovetype" property and the push of property sets
// to a held module handle. They work only on the scenario's current canvas.
class KCCONTROLLERACTION_EXPORT KcRoamingPropertyAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    QString roveType() const { return m_roveType; }
    void setPropertyInfo(const QJsonObject& info) override;
    // The routing members and, under "property", PropertyInfo.
    QJsonObject propertyInfo() override;
    // Runs with the properties held; info is not read.
    void triggerAction(const QJsonObject& info) override;
    using KcBaseCustomAction::triggerAction;

public slots:
    // Any event: it is taken as a property set under this action's id.
    void slotChangePropertyInfo(QJsonObject info);

protected:
    KcRoamingPropertyAction(const char* id, IKcSwitchModuleController* controller, QObject* parent);

    IKcSwitchModuleController* controller() const { return m_controller; }
    void setModuleHandle(IKcModule* handle) { m_moduleHandle = handle; }

private slots:
    void slotTriggered(bool checked);

private:
    // Called on a trigger with a controller and the scenario's canvas.
    virtual void run(IKcCanvas* canvas) = 0;

    IKcSwitchModuleController* m_controller = nullptr;
    IKcModule* m_moduleHandle = nullptr;
    QString m_roveType;
};

} // namespace ControllerAction
