// classroom-services: the stand-in for the school back end, for tests and the local demo.
//   classroom-services --port N [--bind 127.0.0.1] --data FILE [--record FILE]
//                      [--mqtt-port N [--mqtt-host 127.0.0.1] [--mqtt-user NAME]
//                       [--mqtt-password-file FILE --mqtt-pid-file FILE]]
//                      [--daytime-port N] [--whiteboard-store FILE] [--test-controls]
// The whiteboard message service announces stored numbers on the MQTT broker given by --mqtt-port
// (the password, if any, comes from the environment variable KC_MQTT_PASSWORD); without it nothing
// is announced. With the broker's password file and pid file, each IM signature handed out becomes
// the user's broker password before the reply goes out (the broker is made to reload the file).
// With --daytime-port a Daytime service (RFC 867) answers on the same address, for the classroom
// program's clock sync. The whiteboard service keeps its numbers and batches in the SQLite file
// given by --whiteboard-store, so that a restarted service goes on where it stopped; without it
// they live in memory and are gone with the process.

#include "kcbrokeraccounts.h"
#include "kccourseactionendpoints.h"
#include "kccourselistendpoints.h"
#include "kcdaytimeservice.h"
#include "kcdemodatastore.h"
#include "kcmqttpublisher.h"
#include "kcrequestrecorder.h"
#include "kcservicesserver.h"
#include "kcsigninendpoints.h"
#include "kcuseractionendpoints.h"
#include "kcuserendpoints.h"
#include "kcversionendpoints.h"
#include "kcwhiteboardendpoints.h"
#include "kcwhiteboardstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>

namespace {

// Prints the message to stderr and hands the exit status back, so main can write "return
// fail(...)" and still run the destructors of its locals. Status 2 is passed for a bad command
// line; the default 1 covers start-up and serving failures.
int fail(const QString& message, int code = 1)
{
    std::fprintf(stderr, "classroom-services: %s\n", message.toUtf8().constData());
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    // exec() is not called on this object: main blocks in server.run() instead, so nothing here
    // may rely on a Qt event loop in the main thread.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("classroom-services"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the school back end's HTTP API."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"));
    const QCommandLineOption bindOption(QStringLiteral("bind"), QStringLiteral("Address to listen on."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The demo data JSON file."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("Append every request as one JSON line to FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption mqttPortOption(QStringLiteral("mqtt-port"),
                                            QStringLiteral("MQTT broker port for the whiteboard announcements."),
                                            QStringLiteral("N"));
    const QCommandLineOption mqttHostOption(QStringLiteral("mqtt-host"), QStringLiteral("MQTT broker host."),
                                            QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption mqttUserOption(QStringLiteral("mqtt-user"),
                                            QStringLiteral("MQTT user name (password from KC_MQTT_PASSWORD)."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption passwordFileOption(
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("The broker's password file, where each IM signature issued becomes the user's password."),
        QStringLiteral("FILE"));
    const QCommandLineOption pidFileOption(QStringLiteral("mqtt-pid-file"),
                                           QStringLiteral("The broker's pid file, to make it reload the password file."),
                                           QStringLiteral("FILE"));
    parser.addOptions({portOption, bindOption, dataOption, recordOption});
    const QCommandLineOption daytimePortOption(QStringLiteral("daytime-port"),
                                               QStringLiteral("Port of the Daytime service; 0 picks a free one."),
                                               QStringLiteral("N"));
    parser.addOptions({mqttPortOption, mqttHostOption, mqttUserOption, passwordFileOption, pidFileOption});
    parser.addOption(daytimePortOption);
    const QCommandLineOption workersOption(
        QStringLiteral("workers"),
        QStringLiteral("Requests served at once; connections idling between requests hold none (default 32)."),
        QStringLiteral("N"), QStringLiteral("32"));
    parser.addOption(workersOption);
    const QCommandLineOption whiteboardStoreOption(
        QStringLiteral("whiteboard-store"),
        QStringLiteral("SQLite file of the whiteboard service's numbers and batches (default: memory only)."),
        QStringLiteral("FILE"));
    parser.addOption(whiteboardStoreOption);
    const QCommandLineOption testControlsOption(
        QStringLiteral("test-controls"),
        QStringLiteral("Serve the test routes (/_test/requests, /_test/faults, /_test/replies); tests only."));
    parser.addOption(testControlsOption);
    // process() itself ends the program on --help or an unknown option. Option values are still
    // raw strings afterwards, so each number and address is checked below.
    parser.process(app);

    // toInt() returns 0 on failure, and 0 is also a legal port here, so only portOk tells "--port
    // abc" from "--port 0".
    bool portOk = false;
    const int port = parser.value(portOption).toInt(&portOk);
    if (!parser.isSet(portOption) || !portOk || port < 0 || port > 65535)
        return fail(QStringLiteral("--port needs a number from 0 to 65535"), 2);
    const QString bindAddress = parser.value(bindOption);
    // Sized for an IPv6 address (16 bytes), which also holds the 4 bytes of IPv4. The parsed bytes
    // are not used: this only checks the notation, so a host name such as localhost is refused.
    unsigned char parsed[sizeof(in6_addr)];
    if (inet_pton(AF_INET, bindAddress.toLatin1().constData(), parsed) != 1
        && inet_pton(AF_INET6, bindAddress.toLatin1().constData(), parsed) != 1)
        return fail(QStringLiteral("--bind needs an IP address, not \"%1\"").arg(bindAddress), 2);
    if (!parser.isSet(dataOption))
        return fail(QStringLiteral("--data FILE is required"), 2);
    // 0 means "no broker" in the rest of main, which is why the option itself accepts only 1 to
    // 65535.
    int mqttPort = 0;
    if (parser.isSet(mqttPortOption)) {
        bool mqttPortOk = false;
        mqttPort = parser.value(mqttPortOption).toInt(&mqttPortOk);
        if (!mqttPortOk || mqttPort < 1 || mqttPort > 65535)
            return fail(QStringLiteral("--mqtt-port needs a number from 1 to 65535"), 2);
    }
    // Here -1 means "no Daytime service", since 0 is a valid request for a free port.
    int daytimePort = -1;
    if (parser.isSet(daytimePortOption)) {
        bool daytimePortOk = false;
        daytimePort = parser.value(daytimePortOption).toInt(&daytimePortOk);
        if (!daytimePortOk || daytimePort < 0 || daytimePort > 65535)
            return fail(QStringLiteral("--daytime-port needs a number from 0 to 65535"), 2);
    }
    bool workersOk = false;
    const int workers = parser.value(workersOption).toInt(&workersOk);
    if (!workersOk || workers < 1 || workers > 100000)
        return fail(QStringLiteral("--workers needs a number from 1 to 100000"), 2);
    // Either option alone turns account handling on, and then both files and the broker port are
    // required: --mqtt-password-file without --mqtt-pid-file ends with status 2 instead of being
    // ignored.
    const bool manageAccounts = parser.isSet(passwordFileOption) || parser.isSet(pidFileOption);
    if (manageAccounts && (mqttPort == 0 || parser.value(passwordFileOption).isEmpty()
                           || parser.value(pidFileOption).isEmpty()))
        return fail(QStringLiteral("--mqtt-password-file and --mqtt-pid-file go together, with --mqtt-port"), 2);

    // Signals are taken by one waiting thread; every other thread (the server's workers) blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits the mask of its creator, so this must come before anything below that
    // may start a thread. A thread without the mask could receive SIGTERM with its default action,
    // which ends the process at once. A stop signal arriving during start-up stays pending until
    // signalWaiter takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    QString error;
    KcDemoDataStore store;
    if (!store.load(parser.value(dataOption), &error))
        return fail(error);
    KcRequestRecorder recorder;
    // One flag feeds both the recorder and the server, so the two agree on whether test controls
    // are on.
    const bool testControls = parser.isSet(testControlsOption);
    if (!recorder.open(parser.value(recordOption), testControls, &error))
        return fail(error);

    // Declared before the server, so it outlives the handlers that announce through it.
    KcMqttPublisher publisher;
    KcWhiteboardStore whiteboardStore;
    if (!whiteboardStore.open(parser.value(whiteboardStoreOption), &error))
        return fail(error);
    // These notes go to stderr; stdout carries just the "daytime on" and "listening on" lines.
    if (parser.isSet(whiteboardStoreOption))
        std::fprintf(stderr, "classroom-services: whiteboard store %s, last number %lld\n",
                     parser.value(whiteboardStoreOption).toUtf8().constData(), whiteboardStore.lastNumber());
    else
        std::fprintf(stderr, "classroom-services: whiteboard store in memory: numbers start from 1 with each run\n");
    if (mqttPort > 0) {
        if (!publisher.start(parser.value(mqttHostOption), mqttPort, parser.value(mqttUserOption),
                             qEnvironmentVariable("KC_MQTT_PASSWORD"), &error))
            return fail(error);
        // The callback holds publisher by reference. publisher is declared before whiteboardStore
        // and so destroyed after it. The number travels as decimal text: 42 is published as "42".
        whiteboardStore.setPublisher([&publisher](const QString& room, qint64 seq) {
            publisher.publish(room, QByteArray::number(seq));
        });
    }

    // Also declared before the server, because the callback below refers to this pointer and is
    // handed to the sign-in endpoints. Without account handling both the pointer and the callback
    // stay empty.
    std::unique_ptr<KcBrokerAccounts> brokerAccounts;
    KcSignInEndpoints::SignatureIssued onSignatureIssued;
    if (manageAccounts) {
        brokerAccounts = std::make_unique<KcBrokerAccounts>(parser.value(passwordFileOption), parser.value(pidFileOption),
                                                            parser.value(mqttHostOption), mqttPort);
        onSignatureIssued = [&brokerAccounts](const QString& identifier, const QString& sign) {
            return brokerAccounts->admit(identifier, sign);
        };
    }

    // Workers and routes are set up before run(), so the first request served already finds them.
    // The endpoint groups share the demo data store, except the whiteboard group, which works on
    // its own store.
    KcServicesServer server(recorder, testControls);
    server.setWorkers(workers);
    KcVersionEndpoints::install(server, store);
    KcUserActionEndpoints::install(server, store);
    KcUserEndpoints::install(server, store);
    KcCourseActionEndpoints::install(server, store);
    KcCourseListEndpoints::install(server, store);
    KcSignInEndpoints::install(server, store, onSignatureIssued);
    KcWhiteboardEndpoints::install(server, whiteboardStore);

    // Binding is separate from serving so that the real port is known first: with --port 0,
    // boundPort is the port picked, not 0. A result of 0 or less means failure.
    const int boundPort = server.bind(bindAddress, port);
    if (boundPort <= 0)
        return fail(QStringLiteral("cannot listen on %1:%2").arg(bindAddress).arg(port));

    KcDaytimeService daytime;
    // Started before the signal thread exists, so a failure can still simply return.
    if (daytimePort >= 0) {
        const int boundDaytimePort = daytime.start(bindAddress, daytimePort, &error);
        if (boundDaytimePort <= 0)
            return fail(error);
        std::printf("daytime on %s:%d\n", bindAddress.toUtf8().constData(), boundDaytimePort);
    }

    // Shared by main and the signal thread. It tells the thread whether its wake-up was a real
    // stop request, and ends its polling loop if run() has returned meanwhile.
    std::atomic<bool> serving{true};
    // From here to the join, main must not return: destroying a std::thread that is still joinable
    // calls std::terminate. New start-up checks that can fail belong above this line.
    std::thread signalWaiter([&] {
        int received = 0;
        // sigwait() takes the blocked signal in an ordinary thread, so the code after it may
        // print, sleep and call stop(), which a signal handler could not freely do.
        sigwait(&stopSignals, &received);
        if (!serving)
            return; // woken by main after serving ended
        std::fprintf(stderr, "classroom-services: stopping on signal %d\n", received);
        // The signal may come before the server started its loop, which stop() would miss.
        while (serving && !server.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.stop();
    });

    std::printf("listening on %s:%d\n", bindAddress.toUtf8().constData(), boundPort);
    // Stdout is fully buffered when it is a pipe, so without the flush a parent process waiting
    // for the port would not see these lines while the server runs.
    std::fflush(stdout);

    // Blocks until the signal thread calls stop() or serving fails.
    const bool ran = server.run();
    // Must be cleared before the signal is sent, or the thread would take main's own SIGTERM for a
    // stop request and report it. The signal is needed when run() ended by itself, since the
    // thread then still sits in sigwait() and join() would wait forever.
    serving = false;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    // Names boundPort rather than port, which may be 0. The thread is joined by now, so returning
    // is allowed again.
    if (!ran)
        return fail(QStringLiteral("serving on %1:%2 failed").arg(bindAddress).arg(boundPort));
    return 0;
}
