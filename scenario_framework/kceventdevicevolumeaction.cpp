/*
 * Passes the "volume" of an engine event on to the device manager; a missing or non-numeric volume
 * goes out as 0, and without a device manager nothing happens.
 */
#include "kceventdevicevolumeaction.h"

#include "ikcdevicemanger.h"
#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"

KcEventDeviceVolumeAction::KcEventDeviceVolumeAction(IKcDeviceManger* devices)
    : KcBaseCustomAction(nullptr)
    , m_deviceManager(devices)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcEventDeviceVolumeAction::slotTriggered));
}

KcEventDeviceVolumeAction::~KcEventDeviceVolumeAction() = default;

void KcEventDeviceVolumeAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcEventDeviceVolumeAction::triggerAction()
{
    // Without a new message, the volume of the record held now is sent again.
    slotTriggered();
}

void KcEventDeviceVolumeAction::slotTriggered(bool check)
{
    // The checked state plays no part; a trigger through QAction does the same as a direct call.
    Q_UNUSED(check)
    slotTriggered();
}

void KcEventDeviceVolumeAction::slotTriggered()
{
    if (m_deviceManager)
        m_deviceManager->notifyVolume(KcEngineEventMessage(propertyInfo()).number(KcEngineEvent::KeyVolume));
}
