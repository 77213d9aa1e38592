#pragma once

#include <QString>

// The properties of one present device; an empty text or a zero type is a missing property.
struct KcDevicePropertyRecord
{
    QString pdoName;
    QString hardwareId; // the first of the device's hardware ids
    QString description;
    QString instanceId;
    quint32 deviceType = 0;
};
