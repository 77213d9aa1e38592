// Discovery datagrams as the searcher and the responder read them. A record read from a datagram
// and sent on again must read back the same (the version goes with six digits, so it is left out).
#include "kcdeviceinforecord.h"
#include "kcfuzzapp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    DeviceInfoRecord record = parseDeviceInfo(datagram);
    if (!record.valid)
        return 0;
    DeviceInfoRecord again = parseDeviceInfo(serializeDeviceInfo(record));
    again.version = record.version;
    KC_FUZZ_CHECK(again == record);
    return 0;
}
