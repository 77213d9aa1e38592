#include "kcfuzzapp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void KcFuzzApp::ensure(bool widgets)
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (widgets)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

void KcFuzzApp::processEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool KcFuzzApp::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait now and then, so that the time limit is seen without other events.
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString KcFuzzApp::text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A harness builds its object graph on its first input. Running an empty input before the
// fuzzing starts keeps that set-up out of the time limit of the first real one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    return 0;
}

// AddressSanitizer recycles its quarantine of freed memory in batches of a tenth of its size; with
// the default 256 MiB one batch can take longer than an input's time limit on a busy machine.
// A smaller quarantine recycles more often in short batches.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}
