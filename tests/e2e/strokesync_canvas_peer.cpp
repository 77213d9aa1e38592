// Plays the canvas program's stroke side for the two-canvas tests, offscreen: a real whiteboard
// frame and the process's stroke controller, local strokes drawn with the mouse and sent as the
// batching sender's {"eventid": "cmdarr", ...} texts on the canvas IPC channel, the stroke segment
// read on its notice and replayed. Of this classroom (its KC_RUNTIME_DIR):
//   strokesync_canvas_peer --uid 101 --width 1600 --height 900
// Commands on standard input, one per line, each answered by "ok":
//   pen <rrggbb>               the pen tool in that colour
//   eraser                     the stroke eraser
//   draw <x,y> <x,y> ...       presses, moves and releases the mouse on the canvas view
//   clearothers                the clear-others button: the message, then the local clear
//   items                      prints "item <json>" for each item of the page, in its order
//   render <file>              saves the view's picture as a PNG file
// Prints "ready" once bound and listening, and "replayed <records>" after each stroke notice.
// Ends when standard input is closed.
#include "ikccanvas.h"
#include "ikccanvasitem.h"
#include "ikccanvaspage.h"
#include "ikceventcenter.h"
#include "ikcframepluginscontroller.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "ikcswitchmodulecontroller.h"
#include "kccanvasipctexts.h"
#include "kcframefactory.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcnetstrokecontroller.h"
#include "kcpaths.h"
#include "kcstdinlines.h"
#include "kcstrokesegment.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The batching sender's target: each batch leaves as the canvas program sends it. Called on the
// batching thread; the IPC object sends from any thread.
class IpcBatchSink : public IKcEventCenter
{
public:
    explicit IpcBatchSink(KcIPC* ipc)
        : m_ipc(ipc)
    {
    }
    QObject* getObject() override { return nullptr; }
    void postStrokeCommand(const QJsonObject& batch) override
    {
        QJsonObject message = batch;
        message.insert(QLatin1String(KcCanvasIpc::EventIdKey), QLatin1String(KcCanvasIpc::StrokeBatch));
        m_ipc->sentInfo(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

private:
    KcIPC* m_ipc;
};

QPoint parsePoint(const QString& text, bool* ok)
{
    const QStringList xy = text.split(',');
    bool xOk = false;
    bool yOk = false;
    const QPoint point(xy.value(0).toInt(&xOk), xy.value(1).toInt(&yOk));
    *ok = xy.size() == 2 && xOk && yOk;
    return point;
}

void drawWithMouse(QWidget* viewport, const QVector<QPoint>& points)
{
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, points.first());
    for (int i = 1; i + 1 < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, points.at(i), viewport->mapToGlobal(points.at(i)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, points.last());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption uidOption("uid", "The classroom's uid.", "uid");
    const QCommandLineOption widthOption("width", "The canvas width.", "width", "1600");
    const QCommandLineOption heightOption("height", "The canvas height.", "height", "900");
    parser.addOptions({uidOption, widthOption, heightOption});
    parser.process(app);
    const int uid = parser.value(uidOption).toInt();
    app.setProperty("uid", uid);

    QObject frame;
    IKcFramePluginsController* plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&frame);
    plugins->loadPlugins({"./Foundation.dll", "./Strokes.dll"});
    IKcPlugin* foundation = plugins->getPlugin("FoundationPlugin");
    if (!foundation) {
        std::fprintf(stderr, "strokesync_canvas_peer: no whiteboard frame plug-ins\n");
        return 2;
    }
    IKcCanvas* canvas = qobject_cast<IKcPluginFoundation*>(foundation->getPluginObject())->getCanvas();
    canvas->initCanvasState(1, 1);
    QAbstractScrollArea* view = canvas->getView();
    view->setFrameShape(QFrame::NoFrame);
    view->resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    view->show();
    IKcSwitchModuleController* switcher = Slatecore::KcSlatecoreFactory::getFrameSwitchModuleController(&frame);
    switcher->setPluginsController(plugins);

    KcIPC ipc(KcIpcChannels::Canvas, false);
    IpcBatchSink sink(&ipc);
    IKcNetStrokeController* controller = KcNetStrokeController::instance();
    if (controller->initController(uid, plugins, canvas, &sink) != 0) {
        std::fprintf(stderr, "strokesync_canvas_peer: the stroke controller did not bind\n");
        return 2;
    }

    KcStrokeSegment segment(KcPaths::runtimeDir());
    QObject::connect(&ipc, &KcIPC::sigRecvInfo, &app, [&segment, controller](const QString& text) {
        if (text != QLatin1String(KcCanvasIpc::StrokeDataNotice))
            return;
        const QList<QByteArray> records = segment.takeAll();
        for (const QByteArray& record : records) {
            QVector<QJsonObject> batches;
            for (const QJsonValue& batch : QJsonDocument::fromJson(record).object().value("jsonarray").toArray())
                batches.append(batch.toObject());
            controller->recvStrokeData(batches, false);
        }
        printLine("replayed " + QByteArray::number(records.size()));
    });

    KcStdinLines input;
    QObject::connect(&input, &KcStdinLines::lineRead, &app, [&](const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == "pen" && words.size() == 2) {
            QJsonObject pen{{"Color", "#" + words.at(1)}, {"Width", 3}};
            switcher->switchModule("ID_ITEM_STROKE_SMOOTH", canvas, pen);
        } else if (command == "eraser" && words.size() == 1) {
            QJsonObject none;
            switcher->switchModule("ID_ITEM_DELETE_ITEM", canvas, none);
        } else if (command == "draw" && words.size() >= 2) {
            QVector<QPoint> points;
            for (int i = 1; i < words.size(); ++i) {
                bool ok = false;
                points.append(parsePoint(words.at(i), &ok));
                if (!ok) {
                    std::fprintf(stderr, "strokesync_canvas_peer: bad point\n");
                    return;
                }
            }
            drawWithMouse(view->viewport(), points);
        } else if (command == "clearothers" && words.size() == 1) {
            const QJsonObject message{
                    {KcCanvasIpc::EventIdKey, KcCanvasIpc::ClearOtherClicked},
                    {KcCanvasIpc::CmdArrKey, QJsonArray{QJsonObject{{"m_type", "del_os"}, {"uid", uid}}}}};
            ipc.sentInfo(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
            controller->deleteOthers(uid);
        } else if (command == "items" && words.size() == 1) {
            QList<IKcCanvasItem*> items;
            canvas->currentPage()->getItems(items);
            for (IKcCanvasItem* item : qAsConst(items)) {
                QJsonObject json;
                item->toJson(json);
                printLine("item " + QJsonDocument(json).toJson(QJsonDocument::Compact));
            }
        } else if (command == "render" && words.size() == 2) {
            if (!view->viewport()->grab().save(words.at(1), "PNG")) {
                std::fprintf(stderr, "strokesync_canvas_peer: the picture was not saved\n");
                return;
            }
        } else {
            std::fprintf(stderr, "strokesync_canvas_peer: unknown command\n");
            return;
        }
        printLine("ok");
    });
    QObject::connect(&input, &KcStdinLines::finished, &app, &QCoreApplication::quit);
    printLine("ready");
    const int code = app.exec();
    controller->stopSending();
    return code;
}
