/*
 * Turns triggers into calls that start or stop the speaker test. A trigger with JSON merges its
 * well-typed members into the kept values, writes the merged set back as the action's parameters
 * and then runs; a trigger without JSON, or through the QAction, runs with the parameters already
 * held. The run reads the path and the switch from those parameters, not from the kept fields.
 */
#include "kcaudiotestaction.h"

#include "ikcdevicemanger.h"
#include "ikcdeviceplayout.h"
#include "kcapplicationactionsconstants.h"

#include <QDebug>

using namespace KcAppActions;

namespace {
// A member of the wrong type is reported and leaves the kept value alone.
bool hasOfType(const QJsonObject& parameters, const char* key, QJsonValue::Type type)
{
    const QJsonValue value = parameters.value(QLatin1String(key));
    if (value.isUndefined())
        return false;
    if (value.type() != type) {
        qWarning() << "audio test: ignored" << key << "of JSON type" << value.type();
        return false;
    }
    return true;
}
} // namespace

KcAudioTestAction::KcAudioTestAction(IKcDeviceManger* devices, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_deviceManager(devices)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcAudioTestAction::slotTriggered));
}

KcAudioTestAction::~KcAudioTestAction() = default;

void KcAudioTestAction::triggerAction(const QJsonObject& info)
{
    // Needed for the routing members of the outer object; the parameters it stores are replaced at
    // once by takeParameters.
    setPropertyInfo(info);
    takeParameters(info.value(QLatin1String(KeyProperty)).toObject());
    slotTriggered();
}

void KcAudioTestAction::takeParameters(const QJsonObject& parameters)
{
    // After {"path": "a.wav", "teston": true}, a trigger with only {"teston": false} keeps "a.wav"
    // and changes just the switch.
    if (hasOfType(parameters, KeyPath, QJsonValue::String))
        m_path = parameters.value(QLatin1String(KeyPath)).toString();
    if (hasOfType(parameters, KeyTestOn, QJsonValue::Bool))
        m_testOn = parameters.value(QLatin1String(KeyTestOn)).toBool();
    if (hasOfType(parameters, KeyDeviceType, QJsonValue::String))
        m_deviceType = parameters.value(QLatin1String(KeyDeviceType)).toString();
    // The conversion drops the fraction: 40.7 becomes 40.
    if (hasOfType(parameters, KeyVolume, QJsonValue::Double))
        m_volume = int(parameters.value(QLatin1String(KeyVolume)).toDouble());

    // Starting from the incoming object keeps members this class does not know, while the inserts
    // fill gaps and overwrite members of the wrong type.
    QJsonObject held = parameters;
    held.insert(QLatin1String(KeyPath), m_path);
    held.insert(QLatin1String(KeyTestOn), m_testOn);
    held.insert(QLatin1String(KeyDeviceType), m_deviceType);
    held.insert(QLatin1String(KeyVolume), m_volume);
    replacePropertyInfo(held);
}

void KcAudioTestAction::triggerAction()
{
    slotTriggered();
}

void KcAudioTestAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcAudioTestAction::slotTriggered()
{
    IKcDevicePlayout* playout = m_deviceManager ? m_deviceManager->getPlayout() : nullptr;
    if (!playout)
        return;
    const QJsonObject info = propertyInfo();
    playout->startTest(info.value(QLatin1String(KeyPath)).toString(), info.value(QLatin1String(KeyTestOn)).toBool());
}
