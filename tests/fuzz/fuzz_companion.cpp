// The companion device's TCP stream as the device manager splits it into messages and hands
// them to the event handler. The first byte gives the size of each read.
#include "kcandroiddevmanager.h"
#include "kceventhandler.h"
#include "kcfuzzapp.h"
#include "kcfuzzclassroom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    KcFuzzClassroom& classroom = KcFuzzClassroom::instance();
    if (size < 1)
        return 0;
    const int step = 1 + data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    KcAndroidDevManager manager;
    manager.setEventHandler(classroom.handler());
    for (int at = 0; at < stream.size(); at += step)
        manager.onRecvAndroidData(stream.mid(at, step));
    KcFuzzApp::processEvents();
    return 0;
}
