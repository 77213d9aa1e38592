#pragma once

#include "kcbasecustomaction.h"

class IKcDeviceManger;

// The SDK's volume report: handed to the device manager, which shows it as the level.
class KcEventDeviceVolumeAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcEventDeviceVolumeAction(IKcDeviceManger* devices);
    ~KcEventDeviceVolumeAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcDeviceManger* m_deviceManager = nullptr;
};
