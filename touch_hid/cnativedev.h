#pragma once

#include "idevicecommonmanager.h"
#include "qusbthread.h"
#include "touchport_global.h"

#include <QMutex>

#include <atomic>
#include <memory>

class CDeviceIoctl;

// The reader over the USB filter driver: lists the devices the driver sees, enables tracing per
// device and decodes every traced transfer as touch contacts.
class TOUCHPORT_EXPORT CNativeDev : public IDeviceCommonManager
{
public:
    CNativeDev();
    ~CNativeDev() override;

    bool GetDeviceList(QList<tagDeviceId>& devices) override;
    int RegisterNotify(ITouchDataSink* sink) override;
    int UnregisterNotify(ITouchDataSink* sink) override;
    bool SetDeviceEnabled(const QString& hardwareId, bool enabled) override;
    bool SetDeviceEnabled(unsigned long deviceId, bool enabled) override;
    void StartTraceReader() override;
    bool StopTraceReader() override;
    void TraceBufRead() override;

    virtual bool StartTracing();
    virtual bool StopTracing();

    static TouchInfoList parseTrace(const unsigned char* buffer, quint64 length);

private:
    bool LoadDeviceInfo(QList<tagDeviceId>& devices);
    // Fills the entries from index from on with the properties of the device of their name.
    bool EnumFilterDevices(QList<tagDeviceId>& devices, int from = 0);

    QMutex m_sinkMutex;
    ITouchDataSink* m_sink = nullptr; // guarded by m_sinkMutex
    std::unique_ptr<CDeviceIoctl> m_control;
    QUsbThread m_thread;
    std::atomic<bool> m_stop{false};
};
