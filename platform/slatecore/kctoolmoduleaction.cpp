/*
 * Ties an action's stored properties to a tool module. Colour and width live in the action's
 * property info; a trigger hands the whole set to the switcher, while a setter stores its value
 * and then updates the module if one exists.
 */
#include "kctoolmoduleaction.h"

#include "ikcmodule.h"
#include "ikcswitchmodulecontroller.h"
#include "kcslatecoreconstants.h"

#include <QDebug>
#include <QJsonValue>

using namespace KcSlatecoreConstants;

namespace Slatecore {

KcToolModuleAction::KcToolModuleAction(const QString& moduleId, IKcSwitchModuleController* switcher, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_moduleId(moduleId)
    , m_switcher(switcher)
{
    setID(moduleId);
    connect(this, &QAction::triggered, this, &KcToolModuleAction::slotTriggered);
}

QVariant KcToolModuleAction::color() const
{
    // A key that was not set gives an invalid QVariant.
    return const_cast<KcToolModuleAction*>(this)->propertyInfo().value(PropertyColor).toVariant();
}

void KcToolModuleAction::setColor(const QVariant& color)
{
    setTool(PropertyColor, color);
}

QVariant KcToolModuleAction::width() const
{
    return const_cast<KcToolModuleAction*>(this)->propertyInfo().value(PropertyWidth).toVariant();
}

void KcToolModuleAction::setWidth(const QVariant& width)
{
    setTool(PropertyWidth, width);
}

void KcToolModuleAction::setTool(const char* key, const QVariant& value)
{
    // This is a local copy, so the change has to be written back with replacePropertyInfo().
    QJsonObject info = propertyInfo();
    info[QLatin1String(key)] = QJsonValue::fromVariant(value);
    replacePropertyInfo(info);
    // The handle is null until the tool has been switched to once; until then the value waits in
    // the property info for slotTriggered().
    IKcModule* held = m_switcher ? m_switcher->getModuleHandle(m_moduleId) : nullptr;
    IKcCanvas* canvas = resolveCanvas();
    if (held && canvas)
        m_switcher->updateModule(canvas, held, info);
}

void KcToolModuleAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = resolveCanvas();
    if (!m_switcher || !canvas) {
        qWarning() << "KcToolModuleAction:" << m_moduleId << "has no module switcher or canvas";
        return;
    }
    QJsonObject info = propertyInfo();
    m_switcher->switchModule(m_moduleId, canvas, info);
}

} // namespace Slatecore
