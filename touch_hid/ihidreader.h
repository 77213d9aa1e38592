#pragma once

#include "itouchdatasink.h"
#include "tagdeviceid.h"
#include "touchport_global.h"

#include <QList>
#include <QString>

// A touch reader: lists devices, enables the wanted one, and hands its contacts to a sink from
// its reader thread. Readers are process-wide, picked by name.
class TOUCHPORT_EXPORT IHidReader
{
public:
    virtual ~IHidReader();

    // Appends the devices to the list; release each entry's strings with its Release().
    virtual bool GetDeviceList(QList<tagDeviceId>& devices) = 0;
    virtual int RegisterNotify(ITouchDataSink* sink) = 0;
    // Clears the sink, whatever is passed.
    virtual int UnregisterNotify(ITouchDataSink* sink) = 0;
    virtual bool SetDeviceEnabled(const QString& hardwareId, bool enabled) = 0;
    virtual bool SetDeviceEnabled(unsigned long deviceId, bool enabled) = 0;
    virtual void StartTraceReader() = 0;
    // True when the reader thread ended in time.
    virtual bool StopTraceReader() = 0;

    // "busdog": the filter-driver reader (null while the driver is not installed); "navhid": the
    // raw-input reader; any other name: null.
    static IHidReader* GetHidInstance(const char* name);
    // Stops the raw-input reader's thread.
    static void CloseHidInstance();
    // The filter driver is installed in a version that works.
    static bool IsDirverInstall();
};
