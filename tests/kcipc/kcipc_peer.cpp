// A second process on a channel, driven by tst_kcipc.
//   kcipc_peer <channel> <objects> [leak]
// With "leak" the objects are never deleted, as the programs of the system hold theirs until
// the process ends.
// Prints "ready <pid>" once its objects have joined, then "recv <object> <base64 text>" for every
// text each object receives. Reads commands from standard input: "send <base64 text>" sends from
// the first object, "quit" (or the end of input) ends the process.

#include "kcipc.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: kcipc_peer <channel> <objects> [leak]\n");
        return 2;
    }
    const int channel = args.at(1).toInt();
    const int count = args.at(2).toInt();
    const bool leak = args.value(3) == QLatin1String("leak");

    std::vector<std::unique_ptr<KcIPC>> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(std::make_unique<KcIPC>(channel, false));
        QObject::connect(objects.back().get(), &KcIPC::sigRecvInfo, &app,
                         [i](const QString& text) {
                             printLine("recv " + QByteArray::number(i) + ' '
                                       + text.toUtf8().toBase64());
                         },
                         Qt::QueuedConnection);
    }

    QByteArray input;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof(chunk));
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            app.quit();
            return;
        }
        input.append(chunk, int(n));
        int end = 0;
        while ((end = input.indexOf('\n')) >= 0) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            if (line == "quit") {
                app.quit();
            } else if (line.startsWith("send ") && !objects.empty()) {
                const QByteArray utf8 = QByteArray::fromBase64(line.mid(5));
                objects.front()->sentInfo(QString::fromUtf8(utf8.constData(), utf8.size()));
            }
        }
    });

    printLine("ready " + QByteArray::number(app.applicationPid()));
    const int result = app.exec();
    if (leak) {
        for (auto& object : objects)
            object.release();
    }
    return result;
}
