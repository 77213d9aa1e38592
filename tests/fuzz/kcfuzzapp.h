#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

// What every harness shares: one Qt application for the whole run, on the offscreen platform,
// with log output dropped (each rejected input logs a line; printing millions only slows the run).
namespace KcFuzzApp {

// Creates the application on first use; widgets selects QApplication over QCoreApplication.
void ensure(bool widgets = false);

// Runs the events posted so far (queued connections, deferred deletes).
void processEvents();

// Runs events, sleeping while there are none, until done() holds or timeoutMs passed; whether
// done() held. Waiting for the next event instead of polling leaves the processor to the threads
// that produce it.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// The input's bytes as a text the way the program reads a received text: UTF-8.
QString text(const uint8_t* data, size_t size);

} // namespace KcFuzzApp

// A property the harness checks failed: end the run as a crash so libFuzzer keeps the input.
#define KC_FUZZ_CHECK(cond)                                                                     \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);     \
            abort();                                                                            \
        }                                                                                       \
    } while (0)
