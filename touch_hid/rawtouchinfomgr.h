#pragma once

#include "idevicecommonmanager.h"
#include "qusbthread.h"
#include "touchport_global.h"

#include <QByteArray>
#include <QMutex>
#include <QVector>

#include <memory>
#include <string>

class IKcRawInputLoop;

// The reader over raw input: lists the HID devices, keeps the devices the client enabled and,
// on its reader thread, receives their reports and decodes them as touch contacts.
class TOUCHPORT_EXPORT RawTouchInfoMgr : public IDeviceCommonManager
{
public:
    RawTouchInfoMgr();
    ~RawTouchInfoMgr() override;

    bool GetDeviceList(QList<tagDeviceId>& devices) override;
    int RegisterNotify(ITouchDataSink* sink) override;
    int UnregisterNotify(ITouchDataSink* sink) override;
    bool SetDeviceEnabled(const QString& hardwareId, bool enabled) override;
    bool SetDeviceEnabled(unsigned long deviceId, bool enabled) override;
    void StartTraceReader() override;
    bool StopTraceReader() override;
    void TraceBufRead() override;

    // One raw input of count reports of size bytes each, on the reader thread.
    void onRawInput(const QByteArray& reports, int count, int size);

private:
    struct EnabledDevice
    {
        std::wstring instanceId;
        quint16 usagePage = 0;
        quint16 usage = 0;
    };

    bool LoadDeviceInfo(QList<tagDeviceId>& devices);
    // Fills the entries from index from on with the properties of the HID device they belong to.
    bool EnumFilterDevices(QList<tagDeviceId>& devices, int from = 0);

    QMutex m_sinkMutex;
    ITouchDataSink* m_sink = nullptr; // guarded by m_sinkMutex
    QMutex m_listMutex;
    QVector<EnabledDevice> m_enabled;            // guarded by m_listMutex
    std::shared_ptr<IKcRawInputLoop> m_windowMgr; // guarded by m_listMutex; set while a loop runs
    bool m_quitRequested = false;                // guarded by m_listMutex
    QUsbThread m_thReading;
};
