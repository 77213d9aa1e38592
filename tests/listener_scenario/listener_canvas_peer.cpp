// A scripted canvas program for the listener screen's tests. Its file is named like the canvas
// program, so the classroom's process checks take it for this classroom's canvas program; it sits
// on the canvas channel and:
// - announces itself with {"eventid": "peer:ready", "args": [its arguments]},
// - answers a listener's start request with the start reply,
// - reports every other text it hears as {"eventid": "peer:heard", "text": the text},
// - says on the channel the "text" of {"eventid": "peer:say"},
// - ends when the process named by KC_LISTENER_PEER_OWNER is gone.
#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcprocesses.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {
constexpr int kOwnerPollMs = 200;
constexpr int kLifetimeMs = 180000;

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 owner = qEnvironmentVariable("KC_LISTENER_PEER_OWNER").toLongLong();
    KcIPC ipc(KcIpcChannels::Canvas, false);
    QObject::connect(&ipc, &KcIPC::sigRecvInfo, &app, [&ipc](const QString& text) {
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString id = object.value(QLatin1String("eventid")).toString();
        if (id == QLatin1String("peer:say"))
            ipc.sentInfo(object.value(QLatin1String("text")).toString());
        else if (!id.startsWith(QLatin1String("peer:")))
            ipc.sentInfo(compact({{"eventid", "peer:heard"}, {"text", text}}));
    }, Qt::QueuedConnection);

    const QStringList arguments = app.arguments().mid(1);
    ipc.sentInfo(compact({{"eventid", "peer:ready"}, {"args", QJsonArray::fromStringList(arguments)}}));
    if (arguments.value(0) == QLatin1String(KcCanvasIpc::ListenerOpenNetCanvas))
        ipc.sentInfo(QLatin1String(KcCanvasIpc::ListenerOpenNetCanvasSuccess));

    QTimer ownerWatch;
    QObject::connect(&ownerWatch, &QTimer::timeout, &app, [owner] {
        if (!KcProcesses::isPidAlive(owner))
            QCoreApplication::quit();
    });
    ownerWatch.start(kOwnerPollMs);
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    return app.exec();
}
