/*
 * Implements the property handling and trigger guard common to the roaming actions. A property set
 * is stored first and then pushed to the module if a handle is held; a trigger goes to the
 * subclass's run(), which may store that handle.
 */
#include "kcroamingpropertyaction.h"

#include "ikcmodule.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcRoamingPropertyAction::KcRoamingPropertyAction(const char* id, IKcSwitchModuleController* controller,
                                                 QObject* parent)
    : KcBaseCustomAction(parent)
    , m_controller(controller)
{
    setID(QLatin1String(id));
    setText(QObject::tr(id));
    connect(this, &QAction::triggered, this, &KcRoamingPropertyAction::slotTriggered);
}

void KcRoamingPropertyAction::setPropertyInfo(const QJsonObject& info)
{
    ControllerActionBase::KcBaseCustomAction::setPropertyInfo(info);
    // A missing or non-object "property" gives an empty object, which then replaces the properties
    // held before.
    QJsonObject property = info.value(QLatin1String(KeyProperty)).toObject();
    if (property.contains(QLatin1String(KeyRoveType))) {
        m_roveType = property.value(QLatin1String(KeyRoveType)).toString();
        // Writes the value back as text, so a number such as 2 becomes an empty string both in the
        // member and in the stored set.
        property[QLatin1String(KeyRoveType)] = m_roveType;
    }
    replacePropertyInfo(property);
    if (m_controller && scenarioCanvas() && m_moduleHandle)
        m_moduleHandle->setModuleProperties(property.toVariantMap());
}

QJsonObject KcRoamingPropertyAction::propertyInfo()
{
    QJsonObject info;
    getBaseActionInfo(info);
    info[QLatin1String(KeyProperty)] = storedPropertyInfo();
    return info;
}

void KcRoamingPropertyAction::triggerAction(const QJsonObject& info)
{
    Q_UNUSED(info)
    triggerAction();
}

void KcRoamingPropertyAction::slotChangePropertyInfo(QJsonObject info)
{
    info[QLatin1String(KeyEventId)] = id();
    setPropertyInfo(info);
}

void KcRoamingPropertyAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = scenarioCanvas();
    // run() relies on this check and uses the controller and canvas without testing them again.
    if (m_controller && canvas)
        run(canvas);
}

} // namespace ControllerAction
