// Plays the canvas program's part of the whiteboard pipeline for the tests and benchmarks:
// every line of standard input goes out as one text on the canvas IPC channel (as the canvas
// program sends its "cmdarr" batches), and on the stroke notice the stroke segment is read and
// emptied and every batch replayed with its scale factors. Prints, one per line:
//   ready                    once it listens on the channel
//   notice <n>               a notice arrived; n records were waiting
//   record <text>            each record, in segment order
//   stroke <command>         each replayed command, "x" and "y" multiplied by the factors
// Ends when standard input is closed.
#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcpaths.h"
#include "kcstdinlines.h"
#include "kcstrokesegment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QJsonObject scaled(QJsonObject command, double widthScale, double heightScale)
{
    if (command.value("x").isDouble())
        command.insert("x", command.value("x").toDouble() * widthScale);
    if (command.value("y").isDouble())
        command.insert("y", command.value("y").toDouble() * heightScale);
    return command;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KcIPC ipc(KcIpcChannels::Canvas, false);
    KcStrokeSegment segment(KcPaths::runtimeDir());

    QObject::connect(&ipc, &KcIPC::sigRecvInfo, &app, [&segment](const QString& text) {
        if (text != QLatin1String(KcCanvasIpc::StrokeDataNotice))
            return;
        const QList<QByteArray> records = segment.takeAll();
        printLine("notice " + QByteArray::number(records.size()));
        for (const QByteArray& record : records) {
            printLine("record " + record);
            for (const QJsonObject& batch : KcStrokeSegment::batchesOf(record)) {
                const double widthScale = batch.value("widthScale").toDouble(1.0);
                const double heightScale = batch.value("heightScale").toDouble(1.0);
                for (const QJsonValue& command : batch.value("cmdarr").toArray())
                    printLine("stroke "
                              + QJsonDocument(scaled(command.toObject(), widthScale, heightScale))
                                    .toJson(QJsonDocument::Compact));
            }
        }
    });

    KcStdinLines input;
    QObject::connect(&input, &KcStdinLines::lineRead, &ipc, &KcIPC::sentInfo);
    QObject::connect(&input, &KcStdinLines::finished, &app, &QCoreApplication::quit);
    printLine("ready");
    return app.exec();
}
