#pragma once

#include "kcos_global.h"

#include <QObject>

class QSocketNotifier;

// USB devices arriving and leaving, from the kernel's uevents over netlink (the stand-in for
// WM_DEVICECHANGE). Only whole devices count (SUBSYSTEM=usb, DEVTYPE=usb_device), so each plugged
// device gives one event, as the Windows device-interface class does; its interfaces do not.
class KCOS_EXPORT KcUsbDeviceWatcher : public QObject
{
    Q_OBJECT
public:
    // States as the Windows message gives them.
    static constexpr int kDeviceArrival = 1;        // DBT_DEVICEARRIVAL
    static constexpr int kDeviceRemoveComplete = 8; // DBT_DEVICEREMOVECOMPLETE

    explicit KcUsbDeviceWatcher(QObject* parent = nullptr);
    ~KcUsbDeviceWatcher() override;

    // Opens the kernel's uevent socket and starts reading it. False, with a log line, when the
    // socket is refused; true when already started.
    bool start();

    // One message as the kernel sends it: "ACTION@devpath\0KEY=VALUE\0...". Emits deviceChanged
    // for a USB device's arrival or removal; anything else is ignored.
    void feedUevent(const QByteArray& message);

signals:
    // name: the device path (DEVPATH); state: kDeviceArrival or kDeviceRemoveComplete.
    void deviceChanged(const QString& name, int state);

private slots:
    void sltReadSocket();

private:
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};
