#pragma once

#include "ikcrawinputloop.h"
#include "kchidraw_global.h"
#include "kcrawhiddevice.h"

#include <QVector>

#include <memory>

// Raw input from HID devices: the device list and the loop that receives their reports.
class KCHIDRAW_EXPORT IKcRawInput
{
public:
    virtual ~IKcRawInput();

    // False when the list cannot be read; no HID device gives true and an empty list.
    virtual bool deviceList(QVector<KcRawHidDevice>* devices) = 0;
    // A loop for the calling thread; it receives input once created and registered.
    virtual std::unique_ptr<IKcRawInputLoop> createLoop() = 0;
};
