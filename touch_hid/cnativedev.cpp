/*
 * Lists the filter driver's devices, switches them on and off, and reads the driver's trace on a
 * thread that hands the decoded contacts to one registered sink. Commands go through m_control,
 * which is not overlapped, while the reading loop opens an overlapped handle of its own so that it
 * can wait in short steps. m_stop asks that loop to end, and m_sinkMutex guards the sink between
 * it and the registering callers. Starting and stopping the reader also starts and stops tracing
 * in the driver.
 */
#include "cnativedev.h"

#include "cdeviceioctl.h"
#include "ikccontroldevice.h"
#include "ikcdeviceproperties.h"
#include "touchclock.h"
#include "touchdecoders.h"
#include "touchportconstants.h"
#include "touchportlayers.h"
#include "touchportlog.h"
#include "touchwidestring.h"

#include <QtEndian>

#include <vector>

using namespace touchport;

namespace {

std::wstring controlDevicePath()
{
    return BusDogControlDevice.toStdWString();
}

void releaseBusDogList(QList<tagDeviceId>& devices)
{
    for (tagDeviceId& entry : devices)
        entry.busDogInfo.Release();
    devices.clear();
}

} // namespace

CNativeDev::CNativeDev()
    : m_control(std::make_unique<CDeviceIoctl>(controlDevicePath().c_str(), false))
    , m_thread(this)
{
}

CNativeDev::~CNativeDev()
{
    StopTraceReader();
    // The thread object must not go while its thread runs, however long the last read takes.
    m_stop = true;
    m_thread.wait();
}

// Entries the list held before the call are left as they are: with two already there, the property
// lookup begins at index 2. The caller has to release the entries afterwards.
bool CNativeDev::GetDeviceList(QList<tagDeviceId>& devices)
{
    qCDebug(lcTouchPort) << "In CNativeDev::GetDeviceList ";
    const int from = devices.size();
    if (!LoadDeviceInfo(devices)) {
        qCDebug(lcTouchPort) << "In CNativeDev::LoadDeviceInfo failed! ";
        return false;
    }
    EnumFilterDevices(devices, from);
    qCDebug(lcTouchPort) << "In CNativeDev::GetDeviceList sucess. ";
    return true;
}

bool CNativeDev::LoadDeviceInfo(QList<tagDeviceId>& devices)
{
    std::vector<unsigned char> buffer(DeviceListBufferBytes);
    unsigned bytes = 0;
    const bool ok = m_control->control(IoctlDeviceList, nullptr, 0, buffer.data(), DeviceListBufferBytes, &bytes);
    // The reported count is capped at the buffer's size, so the parser is never given a length
    // beyond it.
    if (ok)
        TouchDecoders::parseDeviceList(buffer.data(), qMin<quint64>(bytes, buffer.size()), &devices);
    return ok;
}

// Joins the driver's list with the system's device properties by PDO name, taking the first match.
// An entry without a match stays as it was, and the result is true all the same.
bool CNativeDev::EnumFilterDevices(QList<tagDeviceId>& devices, int from)
{
    const QVector<KcDevicePropertyRecord> present =
        TouchPortLayers::deviceProperties().presentDevices(IKcDeviceProperties::AllClasses);
    for (int i = from; i < devices.size(); ++i) {
        tagBusDogDevInfo& entry = devices[i].busDogInfo;
        const QString name = TouchWideString::toQString(entry.pdoName);
        for (const KcDevicePropertyRecord& device : present) {
            // Without the check for empty names, an entry with no name would take the properties
            // of an unrelated nameless device.
            if (device.pdoName.isEmpty() || device.pdoName != name)
                continue;
            entry.hardwareId = TouchWideString::create(device.hardwareId);
            entry.description = TouchWideString::create(device.description);
            entry.instanceId = TouchWideString::create(device.instanceId);
            entry.deviceType = qint32(device.deviceType);
            break;
        }
    }
    return true;
}

int CNativeDev::RegisterNotify(ITouchDataSink* sink)
{
    qCDebug(lcTouchPort) << "In CNativeDev::RegisterNotify ";
    QMutexLocker lock(&m_sinkMutex);
    m_sink = sink;
    return 0;
}

// The argument is not looked at: whichever sink is registered is dropped. The reading loop holds
// the same mutex during its callback, so once this returns the old sink is no longer being called
// and may be destroyed.
int CNativeDev::UnregisterNotify(ITouchDataSink*)
{
    qCDebug(lcTouchPort) << "In CNativeDev::UnregisterNotify ";
    QMutexLocker lock(&m_sinkMutex);
    m_sink = nullptr;
    return 0;
}

bool CNativeDev::SetDeviceEnabled(const QString& hardwareId, bool enabled)
{
    // This list is the method's own, so both ways out release its entries.
    QList<tagDeviceId> devices;
    if (!GetDeviceList(devices)) {
        releaseBusDogList(devices);
        return false;
    }
    bool result = false;
    for (const tagDeviceId& entry : qAsConst(devices)) {
        // An empty id matches nothing, and of several devices with the same id only the first is
        // switched.
        if (TouchWideString::toQString(entry.busDogInfo.hardwareId) == hardwareId && !hardwareId.isEmpty()) {
            result = SetDeviceEnabled(static_cast<unsigned long>(entry.busDogInfo.deviceId), enabled);
            break;
        }
    }
    qCDebug(lcTouchPort) << "In CNativeDev::SetDeviceEnabled ,hardwareId: " << hardwareId << "enabled : " << enabled
                         << "result: " << result;
    releaseBusDogList(devices);
    return result;
}

bool CNativeDev::SetDeviceEnabled(unsigned long deviceId, bool enabled)
{
    // The id goes in as four little-endian bytes, then the flag: device 258 switched on gives 02
    // 01 00 00 01.
    unsigned char input[EnableInputBytes];
    qToLittleEndian<quint32>(quint32(deviceId), input);
    input[4] = enabled ? 1 : 0;
    unsigned bytes = 0;
    const bool result = m_control->control(IoctlSetDeviceEnabled, input, EnableInputBytes, nullptr, 0, &bytes);
    qCDebug(lcTouchPort) << "In CNativeDev::SetDeviceEnabled ,deviceId: " << deviceId << "enabled : " << enabled
                         << "result: " << result;
    return result;
}

bool CNativeDev::StartTracing()
{
    unsigned bytes = 0;
    const bool result = m_control->control(IoctlStartTracing, nullptr, 0, nullptr, 0, &bytes);
    qCDebug(lcTouchPort) << "In CNativeDev::StartTracing ,bResult:  " << result << "bytesReturned: " << bytes;
    return result;
}

bool CNativeDev::StopTracing()
{
    unsigned bytes = 0;
    const bool result = m_control->control(IoctlStopTracing, nullptr, 0, nullptr, 0, &bytes);
    qCDebug(lcTouchPort) << "In CNativeDev::StopTracing ,bResult:  " << result << "bytesReturned: " << bytes;
    return result;
}

void CNativeDev::StartTraceReader()
{
    const bool running = m_thread.isRunning();
    qCDebug(lcTouchPort) << "In CNativeDev::StartTraceReader...... "
                         << "Thread current run status: " << running;
    if (running)
        return;
    // An earlier stop leaves the flag set, and a new thread would then leave its loop at once; it
    // is cleared before the thread starts.
    m_stop = false;
    StartTracing();
    m_thread.start();
}

// False means either that no thread was running or that it did not end within FilterStopWaitMs.
// The destructor therefore waits once more, without a limit.
bool CNativeDev::StopTraceReader()
{
    if (!m_thread.isRunning())
        return false;
    StopTracing();
    m_stop = true;
    return m_thread.wait(FilterStopWaitMs);
}

TouchInfoList CNativeDev::parseTrace(const unsigned char* buffer, quint64 length)
{
    return TouchDecoders::parseTrace(buffer, length, &TouchClock::secondsSinceEpoch);
}

// A read ends in one of three ways: done at once, with the count from control(); pending, with the
// count from waitOverlapped(); or failed, when the thread yields and tries again.
void CNativeDev::TraceBufRead()
{
    qCDebug(lcTouchPort) << "In CNativeDev::TraceBufRead starting (in thread)";
    std::vector<unsigned char> buffer(TraceBufferBytes);
    // Declared after the buffer: closing the handle ends a pending read before the buffer goes.
    CDeviceIoctl reader(controlDevicePath().c_str(), true);
    while (!m_stop) {
        unsigned bytes = 0;
        if (!reader.control(IoctlReadTrace, nullptr, 0, buffer.data(), TraceBufferBytes, &bytes)) {
            if (reader.lastError() != IKcControlDevice::ErrorIoPending) {
                QThread::yieldCurrentThread();
                continue;
            }
            bool completed = false;
            // The same read stays pending through all these waits, and no new one is issued until
            // it completes. Waiting in steps of OverlappedWaitMs lets the loop notice m_stop even
            // when no touch arrives.
            while (!completed) {
                if (m_stop) {
                    qCDebug(lcTouchPort) << "In CNativeDev::Bus dog TraceBufRead exit (in thread)";
                    return;
                }
                completed = reader.waitOverlapped(OverlappedWaitMs, &bytes);
            }
        }
        // Held until the end of this round, callback included, so a slow sink also holds up
        // RegisterNotify() and UnregisterNotify().
        QMutexLocker lock(&m_sinkMutex);
        qCDebug(lcTouchPort) << "In CNativeDev::TraceBufRead (in thread) "
                             << "m_pUsbDataCB: " << static_cast<void*>(m_sink);
        // Checked only after the read, so data that arrives with no sink registered is taken from
        // the driver and dropped.
        if (!m_sink)
            continue;
        TouchInfoList contacts = parseTrace(buffer.data(), qMin<quint64>(bytes, buffer.size()));
        m_sink->onTouchData(contacts);
    }
}
