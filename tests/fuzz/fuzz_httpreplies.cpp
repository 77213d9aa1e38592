// Back-end answers, served over loopback HTTP to the program's own HTTP client, as they reach the
// version checker (first byte 0), the user-info lookup of a joining user (1) and the sign-in
// chain (2). Each request ends in an answer or a failure, never in silence.
#include "kcclassroommanager.h"
#include "kcengineeventactionsfactory.h"
#include "kcfuzzapp.h"
#include "kcfuzzclassroom.h"
#include "kcfuzzhttpserver.h"
#include "kchttprequester.h"
#include "kcim.h"
#include "kclogin.h"
#include "kcnetworkmanager.h"
#include "kcversionchecker.h"
#include "ikcaction.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

constexpr int kWaitMs = 5000;

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The sign-in chain shows its waiting and failure pages; painting them costs more than reading
// the answers, so nothing is painted here.
class NoPainting : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest;
    }
};

struct BackEnd
{
    BackEnd()
    {
        qApp->installEventFilter(new NoPainting);
        qApp->setProperty("HostAddress", server.url());
        qApp->setProperty("API_DeviceUseable", QStringLiteral("api/device/useable"));
        qApp->setProperty("API_GetIMSigName", QStringLiteral("api/im/sign"));
        qApp->setProperty("API_UserInfo", QStringLiteral("api/user/info"));
        qApp->setProperty("version", QStringLiteral("1.0.0"));
        qApp->setProperty("ProjectName", QStringLiteral("VaronClass"));
        KcIM::getInstance()->setBrokerHost(QStringLiteral("127.0.0.1"));
        KcIM::getInstance()->setBrokerPort(closedPort());
        network = new KcNetWorkManager;
        userJoin = KcEngineEventActionsFactory::getEventUserJoinAction(
                QStringLiteral("ID_ENGINE_USERJOIN"), KcFuzzClassroom::instance().manager(), network);
    }
    KcFuzzHttpServer server;
    KcNetWorkManager* network = nullptr;
    IKcAction* userJoin = nullptr;
};

bool waitFor(const QList<QSignalSpy*>& spies)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        for (QSignalSpy* spy : spies) {
            if (!spy->isEmpty())
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    static BackEnd* const backEnd = new BackEnd;
    if (size < 1)
        return 0;
    backEnd->server.setBody(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)));

    switch (data[0] % 3) {
    case 0: {
        KcVersionChecker* checker = backEnd->network->versionChecker();
        QSignalSpy result(checker, &KcVersionChecker::sigAllVersionCheckResult);
        QSignalSpy error(checker, &KcVersionChecker::signalError);
        checker->checkVersion(QJsonObject());
        KC_FUZZ_CHECK(waitFor({&result, &error}));
        break;
    }
    case 1: {
        QSignalSpy answered(backEnd->network->httpRequester(), &KcHttpRequester::sglHttpRequestFinish);
        KcClassRoomManager* classroom = KcFuzzClassroom::instance().manager();
        backEnd->userJoin->triggerAction(QJsonObject{{"property", QJsonObject{{"uid", 300001}}}});
        KC_FUZZ_CHECK(waitFor({&answered}));
        KcFuzzApp::processEvents();
        classroom->clearUsers();
        break;
    }
    default: {
        KcLogin login;
        login.setRequestTimeout(kWaitMs);
        QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
        QSignalSpy answered(backEnd->network->httpRequester(), &KcHttpRequester::sglHttpRequestFinish);
        login.startLogin(backEnd->network);
        login.slotDevRegSuccess(QStringLiteral("7315940263"));
        KC_FUZZ_CHECK(waitFor({&answered}));
        // The chain goes on with the same answer for each later request; let it run a little.
        for (int i = 0; i < 20 && done.isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        break;
    }
    }
    KcFuzzApp::processEvents();
    return 0;
}
