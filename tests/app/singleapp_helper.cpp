// One instance of an application in the single-instance tests.
//
//   singleapp_helper <id> [--ready-after MS] [--no-ack] [--send TEXT] [--timeout MS]
//                         [--app-folder DIR] [--translation QM]
//   singleapp_helper --hold-semaphore <key> <marker file>
//
// --hold-semaphore plays another local user: it creates a System V semaphore of that key at 0
// (where a lock of that name would block whoever waits on it), then the marker file, and keeps
// the semaphore until its parent process ends.
//
// With --app-folder it logs as the program does, through the file log that DIR/version.ini
// sets up; with --translation it installs that translation first, as the program's
// configuration does.
//
// Prints "running=0|1". A first instance raises its ready flag after MS (0: at once), prints
// "ready", prints "message <bytes> <sha1>" for every text it receives (with --no-ack it closes
// connections without answering) and ends when its standard input closes. A later start with
// --send hands the text over and prints "sent=0|1 ms=<time taken>"; its exit code is 0.
#include "filelog.h"
#include "kcappfolder.h"
#include "qtlocalpeer.h"
#include "qtsingleapplication.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QSystemSemaphore>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString option(const QStringList& arguments, const QString& name, const QString& fallback = QString())
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: singleapp_helper <id> [options]\n");
        return 2;
    }
    if (argc == 4 && qstrcmp(argv[1], "--hold-semaphore") == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        QSystemSemaphore held(QString::fromLocal8Bit(argv[2]), 0, QSystemSemaphore::Create);
        if (held.error() != QSystemSemaphore::NoError) {
            std::fprintf(stderr, "cannot create the semaphore: %s\n", qPrintable(held.errorString()));
            return 6;
        }
        QFile marker(QString::fromLocal8Bit(argv[3]));
        if (!marker.open(QIODevice::WriteOnly))
            return 7;
        marker.close();
        for (;;)
            ::pause();
    }
    QtSingleApplication app(QString::fromLocal8Bit(argv[1]), argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString appFolder = option(arguments, "--app-folder");
    if (!appFolder.isEmpty()) {
        KcAppFolder::setPath(appFolder);
        if (!installFileLog())
            return 4;
    }
    QTranslator translator;
    const QString translation = option(arguments, "--translation");
    if (!translation.isEmpty()) {
        if (!translator.load(translation))
            return 5;
        QCoreApplication::installTranslator(&translator);
    }
    say(QByteArray("running=") + (app.isRunning() ? "1" : "0"));

    if (app.isRunning()) {
        if (!arguments.contains("--send"))
            return 0;
        const QString text = option(arguments, "--send");
        const int timeout = option(arguments, "--timeout", "5000").toInt();
        QElapsedTimer clock;
        clock.start();
        const bool sent = app.sendMessage(text, timeout);
        say(QByteArray("sent=") + (sent ? "1" : "0") + " ms=" + QByteArray::number(clock.elapsed()));
        return 0;
    }

    app.setReady(false);
    QObject::connect(&app, &QtSingleApplication::messageReceived, [](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        say("message " + QByteArray::number(bytes.size()) + ' '
            + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    });
    if (arguments.contains("--no-ack")) {
        // Take the connections away from the peer and hang up on each without a word.
        auto* server = app.findChild<QLocalServer*>();
        auto* peer = app.findChild<QtLocalPeer*>();
        if (!server || !peer)
            return 3;
        QObject::disconnect(server, nullptr, peer, nullptr);
        QObject::connect(server, &QLocalServer::newConnection, server, [server] {
            while (QLocalSocket* socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->close();
                    socket->deleteLater();
                });
            }
        });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });

    const int readyAfter = option(arguments, "--ready-after", "0").toInt();
    QTimer::singleShot(readyAfter, &app, [&app] {
        app.setReady(true);
        say("ready");
    });
    return app.exec();
}
