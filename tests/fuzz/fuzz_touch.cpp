// Bytes the touch drivers hand out: the first byte picks the decoder, the next two the raw-input
// report count and size, the rest are the driver's bytes.
#include "kcfuzzapp.h"
#include "touchdecoders.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    if (size < 3)
        return 0;
    const uchar* bytes = data + 3;
    const quint64 length = size - 3;
    switch (data[0] % 5) {
    case 0: {
        TouchInfoList contacts;
        TouchDecoders::appendContacts(bytes, length, 7, &contacts);
        break;
    }
    case 1:
        TouchDecoders::parseTrace(bytes, length, [] { return 7u; });
        break;
    case 2: {
        QList<tagDeviceId> devices;
        TouchDecoders::parseDeviceList(bytes, length, &devices);
        for (tagDeviceId& device : devices)
            device.busDogInfo.Release(); // the list's owner frees its strings
        break;
    }
    case 3:
        TouchDecoders::parseRawPacket(bytes, length, data[1], data[2], 7);
        break;
    default:
        TouchDecoders::devicePathKey(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes), int(length / 2)));
        break;
    }
    return 0;
}
