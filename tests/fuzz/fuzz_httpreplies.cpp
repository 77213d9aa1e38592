// Back-end answers, served over loopback HTTP to the program's own HTTP client, as they reach the
// version checker (first byte 0), the user-info lookup of a joining user (1) and the sign-in
// chain (2). Each request ends in an answer or a failure, never in silence.
#include "kcclassroommanager.h"
#include "kcengineeventactionsfactory.h"
#include "kcfuzzapp.h"
#include "kcfuzzclassroom.h"
#include "kcfuzzhttpserver.h"
#include "kchttpclient.h"
#include "kchttprequester.h"
#include "kcim.h"
#include "kclogin.h"
#include "kcnetworkmanager.h"
#include "kcversionchecker.h"
#include "ikcaction.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

constexpr int kWaitMs = 5000;
constexpr int kMaxReplyBytes = 64 * 1024;

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The sign-in chain shows its waiting and failure pages; painting them costs more than reading
// the answers, so nothing is painted here: neither on request nor when a window is first exposed.
class NoPainting : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest
                || event->type() == QEvent::Expose;
    }
};

struct BackEnd
{
    BackEnd()
    {
        qApp->installEventFilter(new NoPainting);
        // Each read of a reply takes room for the whole cap at once; the inputs are far smaller
        // than the default 16 MiB, and a smaller cap lets them reach the too-large answer too.
        qApp->setProperty("httpMaxReplyBytes", kMaxReplyBytes);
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
        client = network->httpRequester()->findChild<KcHttpClient*>();
        KC_FUZZ_CHECK(client);
        newLogin();
    }
    // One sign-in chain is kept across inputs, as the failure page's retry keeps it: each input
    // starts it again from the device id. Its pages are built here, outside any input's time.
    void newLogin()
    {
        delete login;
        login = new KcLogin;
        login->setRequestTimeout(kWaitMs);
        login->startLogin(network);
    }
    KcFuzzHttpServer server;
    KcNetWorkManager* network = nullptr;
    IKcAction* userJoin = nullptr;
    KcHttpClient* client = nullptr;
    KcLogin* login = nullptr;
};

// Whether a reply marked with the application property named api has come.
bool answeredFor(const QSignalSpy& answers, const char* api)
{
    const QString mark = qApp->property(api).toString();
    for (const QList<QVariant>& answer : answers) {
        if (answer.value(0).toString() == mark)
            return true;
    }
    return false;
}

void answerWith(BackEnd* backEnd, int reader, const QByteArray& body)
{
    backEnd->server.setBody(body);
    switch (reader % 3) {
    case 0: {
        KcVersionChecker* checker = backEnd->network->versionChecker();
        QSignalSpy result(checker, &KcVersionChecker::sigAllVersionCheckResult);
        QSignalSpy error(checker, &KcVersionChecker::signalError);
        checker->checkVersion(QJsonObject());
        KC_FUZZ_CHECK(KcFuzzApp::waitUntil([&] { return !result.isEmpty() || !error.isEmpty(); }, kWaitMs));
        break;
    }
    case 1: {
        QSignalSpy answered(backEnd->network->httpRequester(), &KcHttpRequester::sglHttpRequestFinish);
        KcClassRoomManager* classroom = KcFuzzClassroom::instance().manager();
        backEnd->userJoin->triggerAction(QJsonObject{{"property", QJsonObject{{"uid", 300001}}}});
        KC_FUZZ_CHECK(KcFuzzApp::waitUntil([&] { return answeredFor(answered, "API_UserInfo"); }, kWaitMs));
        KcFuzzApp::processEvents();
        classroom->clearUsers();
        break;
    }
    default: {
        KcLogin* login = backEnd->login;
        QSignalSpy done(login, &KcLogin::sigLoginSucessed);
        QSignalSpy answered(backEnd->network->httpRequester(), &KcHttpRequester::sglHttpRequestFinish);
        login->slotDevRegSuccess(QStringLiteral("7315940263"));
        KC_FUZZ_CHECK(KcFuzzApp::waitUntil([&] { return answeredFor(answered, "API_DeviceUseable"); }, kWaitMs));
        // The chain goes on with the same answer for its next request (the IM signature); it
        // runs until it asks for nothing more over HTTP.
        KC_FUZZ_CHECK(KcFuzzApp::waitUntil([&] { return !done.isEmpty() || backEnd->client->pendingCount() == 0; }, kWaitMs));
        // A chain that ended is replaced.
        if (!done.isEmpty())
            backEnd->newLogin();
        break;
    }
    }
    KcFuzzApp::processEvents();
}

BackEnd* preparedBackEnd()
{
    auto* backEnd = new BackEnd;
    // The first failure page, login window and user list are built here, once, outside any
    // input's time limit.
    for (int reader = 0; reader < 3; ++reader) {
        answerWith(backEnd, reader, QByteArray());
        answerWith(backEnd, reader, R"({"success":false,"errCode":3,"message":"device not registered"})");
    }
    return backEnd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    static BackEnd* const backEnd = preparedBackEnd();
    if (size < 1)
        return 0;
    answerWith(backEnd, data[0], QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)));
    return 0;
}
