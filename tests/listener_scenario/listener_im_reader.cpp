// A second classroom's IM client in a process of its own: signs in as the user named on the
// command line (the password comes from KC_LISTENER_IM_SIGN, never the command line), creates the
// course group, prints "ready" and then one line per group message:
// {"group": ..., "sender": ..., "message": <the text>}. Ends on a failure, when killed, or when the
// process that started it is gone (a test that crashed leaves no client behind).
#include "kcim.h"
#include "kcimconstants.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {
constexpr qint64 kAppId = 1400000001;

void printLine(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: listener_im_reader <host> <port> <uid> <group>\n", stderr);
        return 2;
    }
    const QString group = args.at(4);
    const pid_t starter = getppid();
    QTimer orphanCheck;
    QObject::connect(&orphanCheck, &QTimer::timeout, &app, [&] {
        if (getppid() != starter)
            app.exit(0);
    });
    orphanCheck.start(1000);
    KcIM im;
    im.setBrokerHost(args.at(1));
    im.setBrokerPort(static_cast<quint16>(args.at(2).toUInt()));
    im.initIM();
    QObject::connect(&im, &KcIM::sigResult, &app, [&](const QJsonObject& result) {
        const QString request = result.value(QLatin1String(KcIMConstants::KeyRequestType)).toString();
        const int code = result.value(QLatin1String(KcIMConstants::KeyErrorCode)).toInt(-1);
        if (code != KcIMConstants::CodeOk) {
            std::fprintf(stderr, "%s failed: %d\n", qPrintable(request), code);
            app.exit(1);
        } else if (request == QLatin1String(KcIMConstants::RequestLogin)) {
            im.createGroup(group);
        } else if (request == QLatin1String(KcIMConstants::RequestCreateGroup)) {
            printLine("ready");
        }
    });
    QObject::connect(&im, &KcIM::sigRecMsgFrom, &app, [](const QString& from, const QString& sender, const QString& text) {
        printLine(QJsonDocument(QJsonObject{{"group", from}, {"sender", sender}, {"message", text}})
                          .toJson(QJsonDocument::Compact));
    });
    im.login(kAppId, args.at(3), 0, qEnvironmentVariable("KC_LISTENER_IM_SIGN"));
    return app.exec();
}
