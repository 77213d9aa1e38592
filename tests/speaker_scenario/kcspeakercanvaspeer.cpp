// A scripted stand-in for the canvas program, built as "VaronCanvas" beside the teaching-screen
// test. It keeps to its classroom's runtime root (KC_RUNTIME_DIR):
//   canvaspeer.log    gets "start <request id> <uid>" once it listens, then every text it receives;
//   canvaspeer.cmd    each line the test appends is sent as it is;
//   canvaspeer.silent while it exists, the peer answers nothing by itself.
// Otherwise it answers as the canvas program does: the start reply of its request id, and the
// teacher's whiteboard opening with the canvas size, the listener whiteboard start and the
// opening's success. It ends when the runtime root goes away.
#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace KcCanvasIpc;

namespace {
constexpr int PollMs = 50;
constexpr int LifetimeMs = 300000;

QString json(const char* eventId, QJsonObject members = {})
{
    members.insert(QLatin1String(EventIdKey), QLatin1String(eventId));
    return QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString root = KcPaths::runtimeDir();
    const auto file = [&root](const char* name) { return root + QLatin1Char('/') + QLatin1String(name); };
    const auto log = [&](const QString& line) {
        QFile out(file("canvaspeer.log"));
        if (out.open(QIODevice::Append))
            out.write(line.toUtf8() + '\n');
    };
    const auto answering = [&] { return !QFile::exists(file("canvaspeer.silent")); };

    KcIPC ipc(KcIpcChannels::Canvas, false);
    QObject::connect(&ipc, &KcIPC::sigRecvInfo, &app, [&](const QString& text) {
        log(text);
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        if (!answering() || object.value(QLatin1String(EventIdKey)).toString() != QLatin1String(OpenNetCanvasByTeacher))
            return;
        ipc.sentInfo(json(CanvasWidthAndHeight, {{CanvasWidthKey, 1600}, {CanvasHeightKey, 900}}));
        ipc.sentInfo(json(StartListenerWhiteboard, {{InitOpenKey, true}, {ProportionKey, "16:9"}}));
        ipc.sentInfo(QLatin1String(OpenNetCanvasByTeacherSuccess));
    });

    const QStringList args = app.arguments();
    const QString request = args.value(1);
    log(QStringLiteral("start %1 %2").arg(request, args.value(2)));
    if (answering()) {
        if (request == QLatin1String(SpeakerOpenNetCanvas))
            ipc.sentInfo(QLatin1String(SpeakerOpenNetCanvasSuccess));
        else if (request == QLatin1String(SpeakerOpenVisualizerCanvas))
            ipc.sentInfo(QLatin1String(SpeakerOpenVisualizerCanvasSuccess));
    }

    qint64 sent = QFile(file("canvaspeer.cmd")).size();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!QDir(root).exists()) {
            app.quit();
            return;
        }
        QFile commands(file("canvaspeer.cmd"));
        if (!commands.open(QIODevice::ReadOnly) || commands.size() <= sent || !commands.seek(sent))
            return;
        const QByteArray fresh = commands.readAll();
        // Only whole lines; a line being written is taken on a later poll.
        const int end = fresh.lastIndexOf('\n') + 1;
        sent += end;
        for (const QByteArray& line : fresh.left(end).split('\n')) {
            if (!line.isEmpty())
                ipc.sentInfo(QString::fromUtf8(line));
        }
    });
    poll.start(PollMs);
    QTimer::singleShot(LifetimeMs, &app, &QCoreApplication::quit);
    return app.exec();
}
