/*
 * Reads touch contacts from raw input on a thread of its own. Enabling a device stores its usage
 * pair in m_enabled; the reader thread copies those pairs when it starts, registers them with a
 * new loop and stays in that loop until it quits. Each raw input is decoded and passed to the
 * registered sink. m_listMutex covers the enabled devices, the running loop and the quit request,
 * while m_sinkMutex covers only the sink. Devices must therefore be enabled before
 * StartTraceReader() to be part of that run.
 */
#include "rawtouchinfomgr.h"

#include "ikcdeviceproperties.h"
#include "ikcrawinput.h"
#include "touchclock.h"
#include "touchdecoders.h"
#include "touchportconstants.h"
#include "touchportlayers.h"
#include "touchportlog.h"
#include "touchwidestring.h"

using namespace touchport;

namespace {

void releaseHidList(QList<tagDeviceId>& devices)
{
    // A tagDeviceId is a union without a destructor, so clearing the list alone would leak the
    // strings. Only entries filled through hidInfo may come here.
    for (tagDeviceId& entry : devices)
        entry.hidInfo.Release();
    devices.clear();
}

} // namespace

RawTouchInfoMgr::RawTouchInfoMgr()
    : m_thReading(this)
{
}

RawTouchInfoMgr::~RawTouchInfoMgr()
{
    // Asks the loop to quit and waits once; false can mean no thread was running or the wait timed
    // out, which the loop below tells apart.
    StopTraceReader();
    // The thread object must not go while its thread runs: ask again until it has ended.
    while (!m_thReading.wait(RawStopWaitMs)) {
        QMutexLocker lock(&m_listMutex);
        m_quitRequested = true;
        if (m_windowMgr)
            m_windowMgr->postQuit();
    }
}

bool RawTouchInfoMgr::GetDeviceList(QList<tagDeviceId>& devices)
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::GetDeviceList......";
    // The list may already hold the caller's entries; only those appended from this index on get
    // properties.
    const int from = devices.size();
    if (!LoadDeviceInfo(devices)) {
        qCDebug(lcTouchPort) << "In RawTouchInfoMgr::GetDeviceList, LoadDeviceInfo failed!";
        return false;
    }
    EnumFilterDevices(devices, from);
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::GetDeviceList sucess!";
    return true;
}

bool RawTouchInfoMgr::LoadDeviceInfo(QList<tagDeviceId>& devices)
{
    QVector<KcRawHidDevice> hidDevices;
    if (!TouchPortLayers::rawInput().deviceList(&hidDevices))
        return false;
    for (const KcRawHidDevice& device : qAsConst(hidDevices)) {
        // The union starts zeroed, so strings not filled here stay null until EnumFilterDevices()
        // finds a matching device.
        tagDeviceId entry;
        entry.hidInfo.vendorId = device.vendorId;
        entry.hidInfo.productId = device.productId;
        entry.hidInfo.versionNumber = device.versionNumber;
        entry.hidInfo.usagePage = device.usagePage;
        entry.hidInfo.usage = device.usage;
        entry.hidInfo.devicePath = TouchWideString::create(device.name);
        devices.append(entry);
    }
    return true;
}

bool RawTouchInfoMgr::EnumFilterDevices(QList<tagDeviceId>& devices, int from)
{
    const QVector<KcDevicePropertyRecord> present =
        TouchPortLayers::deviceProperties().presentDevices(IKcDeviceProperties::HidEnumerator);
    for (int i = from; i < devices.size(); ++i) {
        tagHidDeviceInfo& entry = devices[i].hidInfo;
        // The path is turned into the spelling of an instance id, so that a plain substring search
        // can link the two lists.
        const QString key = TouchDecoders::devicePathKey(TouchWideString::toQString(entry.devicePath));
        for (const KcDevicePropertyRecord& device : present) {
            // An empty id must be skipped, since every string contains the empty one and the first
            // such record would match every path.
            if (device.instanceId.isEmpty() || !key.contains(device.instanceId.toUpper()))
                continue;
            entry.instanceId = TouchWideString::create(device.instanceId);
            entry.pdoName = TouchWideString::create(device.pdoName);
            entry.hardwareId = TouchWideString::create(device.hardwareId);
            entry.description = TouchWideString::create(device.description);
            // The first match wins; going on could overwrite the strings just allocated and leak
            // them.
            break;
        }
    }
    return true;
}

int RawTouchInfoMgr::RegisterNotify(ITouchDataSink* sink)
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::RegisterNotify." << static_cast<void*>(sink);
    QMutexLocker lock(&m_sinkMutex);
    m_sink = sink;
    return 0;
}

int RawTouchInfoMgr::UnregisterNotify(ITouchDataSink* sink)
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::UnregisterNotify" << static_cast<void*>(sink);
    // onRawInput() holds this mutex during the callback, so once this returns the old sink is no
    // longer being called. For the same reason a sink must not register or unregister from inside
    // onTouchData(), where it would deadlock.
    QMutexLocker lock(&m_sinkMutex);
    m_sink = nullptr;
    return 0;
}

bool RawTouchInfoMgr::SetDeviceEnabled(const QString& hardwareId, bool enabled)
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::SetDeviceEnabled:  "
                         << "hardwareId: " << hardwareId << "enabled: " << enabled;
    if (hardwareId.isEmpty())
        return false;
    QList<tagDeviceId> devices;
    bool success = false;
    // The list is built afresh for each call, so a device must be present both to be enabled and
    // to be disabled.
    if (GetDeviceList(devices)) {
        const tagHidDeviceInfo* found = nullptr;
        for (const tagDeviceId& entry : qAsConst(devices)) {
            // If several devices share the hardware id, the first in the list is taken.
            if (TouchWideString::toQString(entry.hidInfo.hardwareId) == hardwareId) {
                found = &entry.hidInfo;
                break;
            }
        }
        if (found) {
            // A std::wstring must not be built from a null pointer, so a missing instance id
            // becomes an empty one.
            const std::wstring instanceId = found->instanceId ? std::wstring(found->instanceId) : std::wstring();
            QMutexLocker lock(&m_listMutex);
            int index = -1;
            for (int i = 0; i < m_enabled.size(); ++i) {
                if (m_enabled.at(i).instanceId == instanceId) {
                    index = i;
                    break;
                }
            }
            // Enabling a device twice keeps one entry and still succeeds; disabling one that is
            // not enabled returns false.
            if (enabled) {
                // Takes effect when the reader thread next starts: it registers the list then.
                if (index < 0)
                    m_enabled.append({instanceId, found->usagePage, found->usage});
                success = true;
            } else if (index >= 0) {
                // Unlike enabling, this reaches a running loop at once. It must come before the
                // removal, which makes the index invalid.
                if (m_windowMgr)
                    m_windowMgr->registerDevice(m_enabled.at(index).usagePage, m_enabled.at(index).usage, false);
                m_enabled.remove(index);
                success = true;
            }
        }
    }
    releaseHidList(devices);
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::SetDeviceEnabled:  "
                         << "hardwareId: " << hardwareId << "enabled: " << enabled << "bSucess: " << success;
    return success;
}

bool RawTouchInfoMgr::SetDeviceEnabled(unsigned long deviceId, bool enabled)
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::SetDeviceEnabled:  "
                         << "deviceId: " << deviceId << "enabled: " << enabled;
    // Devices are known here by hardware id only, so a numeric id is always refused.
    return false;
}

void RawTouchInfoMgr::StartTraceReader()
{
    const bool running = m_thReading.isRunning();
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::StartTraceReader:  "
                         << "m_thReading.isRunning: " << running;
    if (running)
        return;
    {
        QMutexLocker lock(&m_listMutex);
        // Cleared before the thread starts; a request left from the last stop would otherwise end
        // the new run at once.
        m_quitRequested = false;
    }
    m_thReading.start();
}

bool RawTouchInfoMgr::StopTraceReader()
{
    const bool running = m_thReading.isRunning();
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::StopTraceReader:  "
                         << "m_thReading.isRunning: " << running;
    if (!running)
        return false;
    {
        // The lock must be released before the wait below, because the reader thread needs it both
        // to publish its loop and to leave.
        QMutexLocker lock(&m_listMutex);
        // A thread that has not made its loop yet finds the request when it does.
        m_quitRequested = true;
        if (m_windowMgr)
            m_windowMgr->postQuit();
    }
    // False here means that the thread was still running after 3000 ms; it has been asked to quit
    // and may end later.
    return m_thReading.wait(RawStopWaitMs);
}

void RawTouchInfoMgr::TraceBufRead()
{
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::ThreadTraceBufRead (in thread)....";
    // The loop is made and run on the reader thread. Shared ownership keeps it alive while
    // m_windowMgr also points to it.
    std::shared_ptr<IKcRawInputLoop> loop(TouchPortLayers::rawInput().createLoop());
    if (!loop) {
        qCDebug(lcTouchPort) << "In RawTouchInfoMgr::ThreadTraceBufRead (in thread), new VirtualWindowMgr failed!";
        return;
    }
    if (!loop->create()) {
        qCDebug(lcTouchPort) << "In RawTouchInfoMgr::ThreadTraceBufRead (in thread), VW_CreateWindow failed!";
        return;
    }
    QVector<IKcRawInputLoop::UsagePair> pairs;
    {
        // Publishing the loop and reading the quit request under one lock leaves no gap: a stop
        // comes either before, and is found in the flag, or after, and finds the loop.
        QMutexLocker lock(&m_listMutex);
        m_windowMgr = loop;
        if (m_quitRequested)
            loop->postQuit();
        for (const EnabledDevice& device : qAsConst(m_enabled))
            pairs.append(IKcRawInputLoop::UsagePair(device.usagePage, device.usage));
    }
    // The pairs were copied so that registration runs without the lock. The result is only logged;
    // the loop is entered either way.
    const bool result = loop->registerDevices(pairs, true);
    qCDebug(lcTouchPort) << "In RawTouchInfoMgr::ThreadTraceBufRead (in thread), RegisterRawInputDevices"
                         << ",  bResult: " << result;
    // Blocks until the loop ends. The callback captures this, which is why the destructor waits
    // for the thread.
    loop->run([this](const QByteArray& reports, int count, int size) { onRawInput(reports, count, size); });
    QMutexLocker lock(&m_listMutex);
    // From here on a stop request finds no loop to post to and only sets the flag.
    m_windowMgr.reset();
}

void RawTouchInfoMgr::onRawInput(const QByteArray& reports, int count, int size)
{
    QMutexLocker lock(&m_sinkMutex);
    if (!m_sink || reports.isEmpty())
        return;
    // Decoding happens under the sink's lock and only when there is a sink. All contacts of one
    // input share one time stamp, and the sink is called even if the list is empty.
    TouchInfoList contacts =
        TouchDecoders::parseRawPacket(reinterpret_cast<const uchar*>(reports.constData()), quint64(reports.size()),
                                      count, size, TouchClock::systemMilliseconds());
    m_sink->onTouchData(contacts);
}
