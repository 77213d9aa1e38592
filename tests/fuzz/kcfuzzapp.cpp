#include "kcfuzzapp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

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
