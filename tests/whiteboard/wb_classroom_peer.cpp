// One classroom's whiteboard side for the tests and benchmarks: a web message relay (settings
// from KC_WBRELAY_INI) and an event centre, in the room given on the command line, with the
// shared whiteboard open:
//   wb_classroom_peer --uid 101 --course room-1 --width 1600 --height 900 [--teaching-window]
// With --teaching-window it also plays the teaching window's part towards a real canvas program:
// the canvas's size report sets the canvas size, every text from the canvas program is printed
// as "canvas <text>" (on one line), and "canvas <text>" on standard input sends the text to it.
// Commands on standard input, one per line: "size <width> <height>" (the canvas size),
// "history" (the board's history for a canvas program that has just opened, as the teaching
// window asks for it), "exit" and "enter" (the course room). Prints "ready" once the relay's room subscription is
// granted (and "subscribed" on each later grant) and "ok" after each command. Ends when standard
// input is closed.
#include "kccanvasipctexts.h"
#include "kceventcenter.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcstdinlines.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace {

void printLine(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void setCanvasSize(const QString& width, const QString& height)
{
    QCoreApplication::instance()->setProperty("canvasWidth", width.toInt());
    QCoreApplication::instance()->setProperty("canvasHeight", height.toInt());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption uid("uid", "The classroom's uid.", "uid");
    const QCommandLineOption course("course", "The course id, which is the relay room.", "course");
    const QCommandLineOption width("width", "The canvas width.", "width", "1600");
    const QCommandLineOption height("height", "The canvas height.", "height", "900");
    const QCommandLineOption teachingWindow("teaching-window", "Talk to a real canvas program on the canvas channel.");
    parser.addOptions({uid, course, width, height, teachingWindow});
    parser.process(app);
    if (!parser.isSet(uid) || !parser.isSet(course)) {
        std::fprintf(stderr, "wb_classroom_peer: --uid and --course are required\n");
        return 2;
    }
    app.setProperty("uid", parser.value(uid));
    app.setProperty("courseid", parser.value(course));
    setCanvasSize(parser.value(width), parser.value(height));

    KcWebDataCommunite relay;
    KcEventCenter centre;
    centre.setWebDataCommunite(&relay);
    bool ready = false;
    QObject::connect(relay.findChild<MqttClient*>(), &MqttClient::subscribed, &app, [&ready] {
        printLine(ready ? "subscribed" : "ready");
        ready = true;
    });
    centre.enterCourseRoom();
    centre.setNetCanvasOpen(true);
    centre.requestHistoryData();

    std::unique_ptr<KcIPC> canvas;
    if (parser.isSet(teachingWindow)) {
        canvas = std::make_unique<KcIPC>(KcIpcChannels::Canvas, false);
        QObject::connect(canvas.get(), &KcIPC::sigRecvInfo, &app, [](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.value(QLatin1String(KcCanvasIpc::EventIdKey)).toString()
                == QLatin1String(KcCanvasIpc::CanvasWidthAndHeight)) {
                QCoreApplication::instance()->setProperty(
                        "canvasWidth", message.value(QLatin1String(KcCanvasIpc::CanvasWidthKey)).toInt());
                QCoreApplication::instance()->setProperty(
                        "canvasHeight", message.value(QLatin1String(KcCanvasIpc::CanvasHeightKey)).toInt());
            }
            // One line each (the clear-other text comes indented).
            printLine(("canvas " + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8()).constData());
        });
    }

    KcStdinLines input;
    QObject::connect(&input, &KcStdinLines::lineRead, &app, [&centre, &canvas](const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (canvas && line.startsWith("canvas "))
            canvas->sentInfo(line.mid(7));
        else if (words.size() == 3 && words.first() == "size")
            setCanvasSize(words.at(1), words.at(2));
        else if (line == "history")
            centre.requestHistoryData();
        else if (line == "exit")
            centre.exitCourseRoom();
        else if (line == "enter")
            centre.enterCourseRoom();
        else {
            std::fprintf(stderr, "wb_classroom_peer: unknown command\n");
            return;
        }
        printLine("ok");
    });
    QObject::connect(&input, &KcStdinLines::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
