#include "ikcnetworkmanager.h"
#include "kccommonlogin.h"
#include "kcclassroomservices.h"
#include "kcdeviceinfofile.h"
#include "kcim.h"
#include "kclogin.h"
#include "kcloginmanager.h"
#include "kcloginwidget.h"
#include "kcloginwindow.h"
#include "kcmosquitto.h"
#include "kcnetworkmanager.h"
#include "kcprepareappwidget.h"
#include "kcregioncheck.h"
#include "kctestroots.h"
#include "kcwirehub.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// The demo classrooms: each enrolled under a device id that is not its uid.
const QString SpeakerDevice = "7315940263";
const QString SpeakerUid = "200101";
const QString ListenerUid = "200102";
const QString ListenerMobile = "13800000102";
const QString ListenerPassword = "demo0102";
// A classroom of the test's data whose device the back end has disabled.
const QString DisabledDevice = "7315940299";
const QString EquipInfoApi = "api/equipment/equipinfo";
const QString AccountApi = "api/euser/expuserlogin";

// A back end that takes connections and never answers.
class SilentServer : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which serverPort() then reports. Accepted sockets
    // are kept open but nothing is written to them, so a client connects normally and its request
    // stays pending.
    SilentServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                m_sockets.append(socket);
        });
    }

private:
    QList<QTcpSocket*> m_sockets;
};

// value(0) on an empty argument list yields an invalid QVariant, and so an empty object instead of
// an out-of-range access.
QJsonObject firstReply(const QList<QVariant>& arguments)
{
    return arguments.value(0).toJsonObject();
}

QString artifactsDir()
{
    const QString dir = QStringLiteral(KC_BIN_DIR "/../tests/artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// What the window shows once laid out and painted, kept as an artifact.
QImage screenshot(QWidget* widget, const QString& name)
{
    // A widget that is not visible within five seconds gives a null image, which callers test with
    // isNull() before comparing regions.
    if (!QTest::qWaitFor([widget] { return widget->isVisible(); }, 5000))
        return QImage();
    QTest::qWait(200); // one round of layout and painting
    const QImage shot = widget->grab().toImage();
    shot.save(QDir(artifactsDir()).filePath(name));
    return shot;
}

// Finds a button by its "ID" property, independent of the text it shows. isVisibleTo(root) skips
// buttons on a hidden page of the same screen; the result is null when no button fits.
QPushButton* buttonWithId(QWidget* root, const QString& id)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->property("ID").toString() == id && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

// The text must match exactly, so finding the label already proves what it holds, though not that
// it was painted.
QLabel* labelWithText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return label;
    }
    return nullptr;
}

// Several labels may share an object name; the first one that is not hidden within root is taken.
QLabel* visibleLabel(QWidget* root, const QString& objectName)
{
    for (QLabel* label : root->findChildren<QLabel*>(objectName)) {
        if (label->isVisibleTo(root))
            return label;
    }
    return nullptr;
}

// Brings recorded paths to the form of the constants above: "/api/im/getsign" becomes
// "api/im/getsign", whether or not the configured path starts with a slash.
QString pathOf(const QJsonObject& request)
{
    QString path = request.value("path").toString();
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

// A reply without a message leaves the page with the general network error text, so the expected
// text for an empty message is that one.
QString failureTextOf(const QString& message)
{
    return message.isEmpty() ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR") : message;
}

// The failure page as the user sees it: the message and both buttons.
void verifyFailurePage(KcPrepareAppWidget* screen, const QString& message, const QString& artifact)
{
    // A failed check in here returns from this helper only, not from the test. Callers therefore
    // look at QTest::currentTestFailed() before they go on.
    QTRY_VERIFY_WITH_TIMEOUT(screen->isVisible() && screen->isNetworkErrorPageVisible(), 20000);
    QLabel* text = labelWithText(screen, message);
    QVERIFY2(text, qPrintable("the failure page does not say " + message));
    QPushButton* quit = buttonWithId(screen, "ID_BUTTON_IKNOW");
    QPushButton* retry = buttonWithId(screen, "ID_BUTTON_UPDATE");
    QVERIFY(quit && retry);
    const QImage shot = screenshot(screen, artifact);
    QVERIFY(!shot.isNull());
    // The lookups above prove what the widgets hold; the pixel comparison proves that it reached
    // the screen image.
    const KcRegionCheck check(shot, screen);
    QCOMPARE(check.label(text, message), QString());
    QCOMPARE(check.button(quit, QObject::tr("ID_BUTTON_IKNOW")), QString());
    QCOMPARE(check.button(retry, QObject::tr("ID_BUTTON_UPDATE")), QString());
}

} // namespace

class tst_SignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void chain_enrolledDevice();
    void chain_unknownDeviceOpensLoginWindow();
    void chain_refusedReplyShowsFailure_data();
    void chain_refusedReplyShowsFailure();
    void chain_hostileReply_data();
    void chain_hostileReply();
    void chain_refusedImSignatureOffersRetryAndQuit();
    void chain_imLoginFailureHoldsHome();
    void chain_imLoginGoesOnWhenTheBrokerIsBack();
    void chain_userCloseAfterSuccessKeepsRunning();
    void chain_silentServerHitsGuard();
    void commonLogin_firstStateSignedInElsewhere();
    void enrolment_registersAndWritesFile();

private:
    QList<QJsonObject> requestsSince(int first) const;
    QStringList pathsSince(int first) const;
    bool armReply(const QString& endpoint, const QJsonObject& body, int count = 1);
    // The static_cast is unchecked: it relies on m_network being a KcNetWorkManager, and on
    // initTestCase() having set it.
    KcLoginManager* loginManager() const { return static_cast<KcNetWorkManager*>(m_network)->loginManager(); }
    KcLoginWindow* waitForLoginWindow();
    void signInAs(KcLoginWindow* window, const QString& mobile, const QString& password);

    // Declared first, so it is constructed before the other members and destroyed after them.
    KcTestRoots m_roots;
    KcMosquitto m_broker;
    QTemporaryDir m_dataDir;
    KcClassroomServices* m_services = nullptr;
    // Obtained from KcWirehub and not deleted here, unlike m_services.
    IKcNetWorkManager* m_network = nullptr;
    // Carries only the test's own control requests, apart from the requester that the sign-in
    // chain uses.
    QNetworkAccessManager m_http;
};

void tst_SignIn::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY(QDir().mkpath(m_roots.dataRoot()));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));

    // The demo school plus one disabled classroom.
    QFile demo(KcClassroomServices::demoDataFile());
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QJsonObject data = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonArray devices = data.value("devices").toArray();
    devices.append(QJsonObject{{"device_id", DisabledDevice}, {"e_code", "200199"}, {"school", "31001"},
                               {"classroom", "Closed Room"}, {"enrolled", false}, {"realname", ""},
                               {"mobile", "13800000199"}});
    // toArray() returned a copy, so the longer array has to be put back into the document.
    data.insert("devices", devices);
    const QString dataFile = m_dataDir.filePath("data.json");
    QFile out(dataFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(data).toJson());
    out.close();

    m_services = new KcClassroomServices(dataFile);
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    // The settings are in place before the network manager is fetched. The device path uses the
    // same constant that the tests arm replies for and search the recorded requests with.
    QCoreApplication::instance()->setProperty("scalefactor", 1.0);
    QCoreApplication::instance()->setProperty("ProjectName", "VaronClass");
    QCoreApplication::instance()->setProperty("API_DeviceUseable", EquipInfoApi);
    QCoreApplication::instance()->setProperty("API_GetIMSigName", "/api/im/getsign");
    QCoreApplication::instance()->setProperty("API_SchoolID", "api/user/getschoolbycode");
    QCoreApplication::instance()->setProperty("API_DeviceRegedit", "api/equipment/register");
    QCoreApplication::instance()->setProperty("IMBrokerHost", m_broker.host());
    QCoreApplication::instance()->setProperty("IMBrokerPort", m_broker.port());
    // Lets Qt resolve file names of the form "imageDir:name" to the source tree's images.
    QDir::addSearchPath("imageDir", QStringLiteral(KC_SOURCE_DIR "/resources/Environment/images"));
    m_network = KcWirehub::getInst(nullptr);
    QVERIFY(m_network);
}

// The address is set each time because chain_silentServerHitsGuard() points it at another server.
// An invalid QVariant removes the "uid" property, so a uid found later comes from the current
// test. Removing the file makes a test that writes no device id start without one.
void tst_SignIn::init()
{
    QCoreApplication::instance()->setProperty("HostAddress", m_services->baseUrl());
    QCoreApplication::instance()->setProperty("uid", QVariant());
    QFile::remove(KcDeviceInfoFile::filePath());
}

void tst_SignIn::cleanup()
{
    // Nothing of one test's sign-in reaches the next: no window, no armed reply, no session.
    loginManager()->closeLoginWindow();
    // A count of 0 leaves nothing armed. Otherwise a reply that a failed test never used up could
    // answer a request of the next test.
    QVERIFY(armReply(EquipInfoApi, QJsonObject(), 0));
    QVERIFY(armReply(AccountApi, QJsonObject(), 0));
    KcIM::getInstance()->logout();
}

void tst_SignIn::cleanupTestCase()
{
    KcIM::getInstance()->logout();
    // Still null if initTestCase() stopped before creating it, and deleting null does nothing.
    delete m_services;
}

// A test notes the number of recorded requests as first and later reads only what came after it:
// with first at 12 and 15 recorded, the last three are returned. Nothing new gives an empty list.
QList<QJsonObject> tst_SignIn::requestsSince(int first) const
{
    const QList<QJsonObject> all = m_services->receivedRequests();
    return all.mid(first);
}

// Has the same order as requestsSince(), so an index found among the paths also picks the full
// request.
QStringList tst_SignIn::pathsSince(int first) const
{
    QStringList paths;
    for (const QJsonObject& request : requestsSince(first))
        paths << pathOf(request);
    return paths;
}

// The back-end stand-in answers the endpoint's next requests with body.
bool tst_SignIn::armReply(const QString& endpoint, const QJsonObject& body, int count)
{
    QNetworkRequest request(QUrl(m_services->baseUrl() + "/_test/replies"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QJsonObject arm{{"endpoint", endpoint}, {"body", body}, {"count", count}};
    QNetworkReply* reply = m_http.post(request, QJsonDocument(arm).toJson(QJsonDocument::Compact));
    // The spy may be attached after post() because the reply finishes through the event loop,
    // which first runs in wait() below.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    const bool answered = finished.wait(10000);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answered && answer.value("success").toBool();
}

// The window is asked for anew on each poll because it does not exist until the chain opens it.
// Null after 20 seconds, so callers must check the result.
KcLoginWindow* tst_SignIn::waitForLoginWindow()
{
    if (!QTest::qWaitFor([this] { return loginManager()->loginWindow() && loginManager()->loginWindow()->isVisible(); },
                         20000))
        return nullptr;
    return loginManager()->loginWindow();
}

// Types and clicks as a user would. The answer comes over the network after this has returned, so
// callers wait for a signal or for the error text. The window must hold the three named children,
// since they are used without a check.
void tst_SignIn::signInAs(KcLoginWindow* window, const QString& mobile, const QString& password)
{
    window->findChild<QLineEdit*>("loginMobileEdit")->setText(mobile);
    window->findChild<QLineEdit*>("loginPasswordEdit")->setText(password);
    window->findChild<QPushButton*>("loginSignInButton")->click();
}

// The plain good case: the file names device 7315940263, the back end turns it into uid 200101,
// and it is that uid which the signature request and the IM login must carry.
void tst_SignIn::chain_enrolledDevice()
{
    QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));
    const int first = m_services->receivedRequests().size();
    // Attached before startLogin() so that the IM result cannot slip by unseen.
    QSignalSpy imSpy(KcIM::getInstance(), &KcIM::sigResult);

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);

    // The start-up page shows its title.
    KcPrepareAppWidget* screen = login.prepareWidget();
    // Taken before the wait for success, since the start-up page gives way after about three
    // seconds.
    const QImage shot = screenshot(screen, "signin-startup.png");
    QVERIFY(!shot.isNull());
    QVERIFY(screen->isStartPageVisible());
    const QString starting = QObject::tr("ID_PREPARE_STATING");
    QLabel* title = labelWithText(screen, starting);
    QVERIFY(title);
    QCOMPARE(KcRegionCheck(shot, screen).label(title, starting), QString());

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), SpeakerUid);
    QCOMPARE(QCoreApplication::instance()->property("defaultSchoolName").toString(), QStringLiteral("Varon Demo School"));

    // The requests of the chain, in order; the device is asked for by its device id.
    const QStringList paths = pathsSince(first);
    const QList<QJsonObject> requests = requestsSince(first);
    const int device = paths.indexOf(EquipInfoApi);
    const int sign = paths.indexOf("api/im/getsign");
    const int version = paths.indexOf("api/version/check");
    // indexOf() gives -1 for a path that was not requested. Checking device for that is enough, as
    // the two comparisons then force sign and version above 0 as well.
    QVERIFY2(device >= 0 && sign > device && version > sign, qPrintable(paths.join(", ")));
    QCOMPARE(requests.at(device).value("params").toObject().value("e_code").toString(), SpeakerDevice);
    const QJsonObject signParams = requests.at(sign).value("params").toObject();
    QCOMPARE(signParams.value("uid").toString(), SpeakerUid);
    QCOMPARE(signParams.value("postfix").toString(), QStringLiteral("VaronClass"));
    QCOMPARE(signParams.value("user_status").toString(), QStringLiteral("2"));

    // The IM login with the classroom uid as identifier, answered before the chain's success.
    QVERIFY(!imSpy.isEmpty());
    const QJsonObject result = firstReply(imSpy.first());
    QCOMPARE(result.value("RequstType").toString(), QStringLiteral("Login"));
    QCOMPARE(result.value("Success").toBool(), true);
    QCOMPARE(KcIM::getInstance()->identifier(), SpeakerUid);

    // A later check by another screen does not report a second sign-in.
    QSignalSpy checks(m_network->getVersionChecker()->getObject(), SIGNAL(sigAllVersionCheckResult(QJsonObject)));
    QSignalSpy checkErrors(m_network->getVersionChecker()->getObject(), SIGNAL(signalError(ErrorInfo)));
    m_network->getVersionChecker()->checkVersion(QJsonObject{{"versionInfoFilePath", "x"}, {"openAfterInstall", "y"}});
    // The check may end in a result or in an error; either will do here, as long as exactly one
    // arrives.
    QTRY_VERIFY_WITH_TIMEOUT(checks.count() + checkErrors.count() == 1, 10000);
    QCOMPARE(done.count(), 1);
}

// An id the back end does not know must lead to the login window, where the account then supplies
// the uid.
void tst_SignIn::chain_unknownDeviceOpensLoginWindow()
{
    QVERIFY(KcDeviceInfoFile::write("999999", "demo"));

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    KcLoginWindow* window = waitForLoginWindow();
    QVERIFY(window);

    // A wrong password is refused in the window; the chain keeps waiting.
    signInAs(window, ListenerMobile, "wrong");
    QLabel* error = window->findChild<QLabel*>("loginErrorLabel");
    // The error text marks the end of the refused attempt; only then does the check that nothing
    // was reported mean something.
    QTRY_VERIFY_WITH_TIMEOUT(!error->text().isEmpty(), 10000);
    QCOMPARE(done.count(), 0);

    signInAs(window, ListenerMobile, ListenerPassword);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), ListenerUid);
    // The window closed itself without counting as giving up.
    QTRY_VERIFY(loginManager()->loginWindow() == nullptr);
    // Gives a second, unwanted report time to arrive before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
    QCOMPARE(KcIM::getInstance()->identifier(), ListenerUid);
}

// The message column is the back end's own wording, which the failure page must show unchanged.
void tst_SignIn::chain_refusedReplyShowsFailure_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("message");
    QTest::newRow("device disabled") << DisabledDevice << "device has been disabled";
}

void tst_SignIn::chain_refusedReplyShowsFailure()
{
    QFETCH(QString, deviceId);
    QFETCH(QString, message);
    QVERIFY(KcDeviceInfoFile::write(deviceId, "demo"));

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    verifyFailurePage(login.prepareWidget(), message, "signin-failure.png");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(done.count(), 0);
}

// Each row replaces one reply of one endpoint and names the place where the chain must end. Rows
// for AccountApi go through the login window, the others through the device file.
void tst_SignIn::chain_hostileReply_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("outcome"); // "home", "failure" or "login window"
    QTest::addColumn<QString>("message"); // on the failure page

    const QJsonObject identity{{"s_name", "Varon Demo School"}, {"c_name", "Speaker Classroom 1"}};
    // An undefined uid leaves "e_code" out of the data altogether, which is not the same as
    // sending null.
    const auto success = [&](const QJsonValue& uid, const QString& message = QString()) {
        QJsonObject data = identity;
        if (!uid.isUndefined())
            data.insert("e_code", uid);
        return QJsonObject{{"success", true}, {"message", message}, {"data", data}, {"errCode", 0}};
    };
    // errCode is taken as a QJsonValue so that rows can send it as the number 4 or as the text
    // "7".
    const auto refusal = [](const QJsonValue& errCode, const QString& message) {
        return QJsonObject{{"success", false}, {"message", message}, {"data", QJsonValue()}, {"errCode", errCode}};
    };

    // The number 200101 must end up as the text "200101", which is SpeakerUid.
    QTest::newRow("uid as a number") << EquipInfoApi << success(200101) << "home" << QString();
    // Slash, hash and plus are the separator and the wildcards of MQTT topics. The reply claims
    // success, yet such a uid must stop the chain, and the page shows the message that came with
    // it.
    QTest::newRow("uid as text with junk") << EquipInfoApi << success("20/0#1+", "classroom found") << "failure"
                                           << "classroom found";
    QTest::newRow("uid missing") << EquipInfoApi << success(QJsonValue::Undefined) << "failure" << QString();
    // A fraction must not be cut or rounded to 200101, which would sign in as a real classroom.
    QTest::newRow("uid as a fraction") << EquipInfoApi << success(200101.5) << "failure" << QString();
    // Code 3 is the one refusal that opens the login window; as the text "3" it must do the same.
    // The rows after it show that other codes end on the failure page.
    QTest::newRow("errCode 3 as text") << EquipInfoApi << refusal("3", "device not registered") << "login window"
                                       << QString();
    QTest::newRow("errCode other") << EquipInfoApi << refusal(4, "device has been disabled") << "failure"
                                   << "device has been disabled";
    QTest::newRow("errCode other as text") << EquipInfoApi << refusal("7", "service paused") << "failure"
                                           << "service paused";
    QTest::newRow("account: uid as a number") << AccountApi << success(200101) << "home" << QString();
    // The blank inside "2001 01" makes the uid unusable; it must not be dropped to form 200101.
    QTest::newRow("account: uid as text with junk") << AccountApi << success("2001 01", "welcome") << "failure"
                                                    << "welcome";
}

// Replies a back end should never give: a usable uid is taken as text or number, anything else
// stops the start visibly with the server's word; "errCode" means the same as text or number.
void tst_SignIn::chain_hostileReply()
{
    QFETCH(QString, endpoint);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, message);

    const bool viaAccount = endpoint == AccountApi;
    // For account rows the file stays away, as init() left it, so that the chain opens the login
    // window and reaches the armed endpoint.
    if (!viaAccount)
        QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));
    QVERIFY(armReply(endpoint, reply));

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    if (viaAccount) {
        KcLoginWindow* window = waitForLoginWindow();
        QVERIFY(window);
        signInAs(window, ListenerMobile, ListenerPassword);
    }

    if (outcome == "home") {
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // Holds for the account row too: the listener's account signs in, but the armed reply
        // names uid 200101.
        QCOMPARE(QCoreApplication::instance()->property("uid").toString(), SpeakerUid);
        QVERIFY(KcIM::getInstance()->isConnected());
        QCOMPARE(KcIM::getInstance()->identifier(), SpeakerUid);
    } else if (outcome == "failure") {
        verifyFailurePage(login.prepareWidget(), failureTextOf(message), "signin-hostile-reply.png");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(done.count(), 0);
        // The chain has to stop before the IM login, not merely report a failure after it.
        QVERIFY(!KcIM::getInstance()->isConnected());
        // For account rows the login window was open, and it must give way to the failure page.
        QTRY_VERIFY(loginManager()->loginWindow() == nullptr);
    } else {
        // The login window outcome excludes the failure page: the user is asked to sign in, not
        // told of an error.
        QVERIFY(waitForLoginWindow());
        QVERIFY(!login.prepareWidget()->isNetworkErrorPageVisible());
        QCOMPARE(done.count(), 0);
    }
}

// Shows that both buttons of the failure page work after a refused signature. The made-up uid is
// armed for one request only, the default count, so the first run fails and the retry gets the
// ordinary device record.
void tst_SignIn::chain_refusedImSignatureOffersRetryAndQuit()
{
    QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));
    // The device information names a classroom the IM service does not know: the signature is refused.
    QVERIFY(armReply(EquipInfoApi, QJsonObject{{"success", true}, {"message", ""}, {"errCode", 0},
                                              {"data", QJsonObject{{"e_code", "200188"}, {"s_name", "x"}, {"c_name", "y"}}}}));
    const int first = m_services->receivedRequests().size();

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    KcPrepareAppWidget* screen = login.prepareWidget();
    verifyFailurePage(screen, "device not registered", "signin-imsign-refused.png");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pathsSince(first).count("api/im/getsign"), 1);
    QCOMPARE(done.count(), 0);

    // Quit ends the event loop with 0 (the program's exit code).
    QTimer guard;
    // Ends the loop with 1 after 15 seconds if the quit button does not, so a broken button fails
    // the test instead of hanging it.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(15000);
    // The click is queued because ending an event loop has an effect only while it runs; clicked
    // before exec(), the button would end nothing.
    QTimer::singleShot(0, buttonWithId(screen, "ID_BUTTON_IKNOW"), &QPushButton::click);
    const int exitCode = QApplication::exec();
    guard.stop();
    QCOMPARE(exitCode, 0);

    // Retry runs the chain again from the device id; the back end now answers as it should.
    buttonWithId(screen, "ID_BUTTON_UPDATE")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), SpeakerUid);
    // One signature request for each run: the retry went through the chain again and did not ask
    // more than once.
    QCOMPARE(pathsSince(first).count("api/im/getsign"), 2);
    QVERIFY(KcIM::getInstance()->isConnected());
}

// The back end answers normally here and only the IM login fails, which must be enough to hold
// back the success signal.
void tst_SignIn::chain_imLoginFailureHoldsHome()
{
    QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));
    // Nothing listens where the IM client looks for its broker.
    QCoreApplication::instance()->setProperty("IMBrokerPort", kcFreeLoopbackPort());

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    verifyFailurePage(login.prepareWidget(), QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"), "signin-im-failed.png");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(done.count(), 0);

    // With the broker back, retry signs in.
    QCoreApplication::instance()->setProperty("IMBrokerPort", m_broker.port());
    // The retry has to use the broker port as it is now, not the one of the failed attempt.
    buttonWithId(login.prepareWidget(), "ID_BUTTON_UPDATE")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QVERIFY(KcIM::getInstance()->isConnected());
}

// The broker restarting while the classroom starts: the failure page shows, and once the IM
// client reaches the broker the chain goes on by itself, as a retry would.
void tst_SignIn::chain_imLoginGoesOnWhenTheBrokerIsBack()
{
    QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));
    KcMosquitto restarting;
    QVERIFY2(restarting.start(), qPrintable(restarting.errorString()));
    // The first start only finds out a port. Once the broker has stopped, nothing answers there,
    // and the later start must come up on that same port for the waiting client to find it.
    const quint16 port = restarting.port();
    restarting.stop();
    QCoreApplication::instance()->setProperty("IMBrokerPort", port);
    // init() does not set the port again, so the guard does it on each way out, including the
    // early return after a failed check.
    const auto restore = qScopeGuard([this] { QCoreApplication::instance()->setProperty("IMBrokerPort", m_broker.port()); });

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    verifyFailurePage(login.prepareWidget(), QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"), "signin-broker-restarting.png");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(done.count(), 0);

    QVERIFY2(restarting.start(), qPrintable(restarting.errorString()));
    QCOMPARE(restarting.port(), port);
    // Nobody clicks retry in this test; the success has to follow from the broker's return alone.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QVERIFY(KcIM::getInstance()->isConnected());
}

// The account's classroom arrives, the chain closes the login window itself, and a close reported
// by the window right after that is no longer "the user gave up": the program must not end.
void tst_SignIn::chain_userCloseAfterSuccessKeepsRunning()
{
    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    KcLoginWindow* window = waitForLoginWindow();
    QVERIFY(window && login.commonLogin());
    // The handler runs while the success is still being delivered, so the close report arrives at
    // the tightest moment, before control is back in the event loop.
    connect(login.commonLogin(), &KcCommonlogin::sigLoginSucessed, this, [this](bool success) {
        if (success)
            emit loginManager()->sglLoginWindowState(true);
    });

    signInAs(window, ListenerMobile, ListenerPassword);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    // Leaves time for a wrong reaction to the close, such as a second report, to show up.
    QTest::qWait(200);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), ListenerUid);
}

// The server accepts the request and stays quiet, so only the chain's own time limit can end the
// wait.
void tst_SignIn::chain_silentServerHitsGuard()
{
    SilentServer silent;
    QVERIFY(silent.isListening());
    QCoreApplication::instance()->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    QVERIFY(KcDeviceInfoFile::write(SpeakerDevice, "demo"));

    KcLogin login;
    // Set before startLogin() to keep the test short. The wait below allows 3000 + 400 + 5000 =
    // 8400 ms: the start-up page, this limit and some slack.
    login.setRequestTimeout(400);
    QCOMPARE(login.requestTimeout(), 400);
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    // The start-up page passes after its three seconds, then the guard ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(login.prepareWidget()->isVisible() && !login.prepareWidget()->isStartPageVisible(), 3000
                                     + 400 + 5000);
    // The wait ended as soon as the start-up page was gone, so the failure page must be what
    // directly replaced it.
    QVERIFY(login.prepareWidget()->isNetworkErrorPageVisible());
    QCOMPARE(done.count(), 0);

    // Let the shared requester give up its pending request now, so that its late answer does not
    // reach the next test's requester users.
    QSignalSpy answers(m_network->getHttpRequester()->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    silent.close();
    // close() only stops listening; connections already accepted stay open. They are children of
    // the server, and deleting them breaks the pending request so that the requester finishes it.
    qDeleteAll(silent.findChildren<QTcpSocket*>());
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 20000);
}

// "Signed in elsewhere" as the window's first report asks nothing of the back end and ends
// nothing; the account can still be signed in afterwards.
void tst_SignIn::commonLogin_firstStateSignedInElsewhere()
{
    // Uses the account sign-in by itself, without the KcLogin chain around it.
    KcCommonlogin common;
    QSignalSpy signedIn(&common, &KcCommonlogin::sigLoginSucessed);
    common.showLogin(m_network);
    KcLoginWindow* window = waitForLoginWindow();
    QVERIFY(window);

    // Counted once the window is up, so requests made while opening it do not matter.
    const int first = m_services->receivedRequests().size();
    emit loginManager()->sglLoginStateChanged(LoginStateSignedInElsewhere);
    // That a request is not sent can be seen only after giving it time to go out.
    QTest::qWait(300);
    QVERIFY2(!pathsSince(first).contains(AccountApi), qPrintable(pathsSince(first).join(", ")));
    QCOMPARE(signedIn.count(), 0);
    QVERIFY(window->isVisible());

    signInAs(window, ListenerMobile, ListenerPassword);
    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 20000);
    QCOMPARE(signedIn.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), ListenerUid);
    // Exactly one account request: the one from the sign-in above, none from the earlier state
    // report.
    QCOMPARE(pathsSince(first).count(AccountApi), 1);
}

// Fills in the registration page as a user would and follows the new device id from there into the
// file, the "uid" property, the page's signal and finally a device query to the back end.
void tst_SignIn::enrolment_registersAndWritesFile()
{
    const int first = m_services->receivedRequests().size();
    KcLoginWidget page(nullptr, 1.0);
    page.setIKcNetWorkManager(m_network);
    page.initWidget();
    page.showWidget();
    QSignalSpy enrolled(&page, &KcLoginWidget::signalRegeditSuccess);

    auto* school = page.findChild<QLineEdit*>("kcdeviceschoolname");
    auto* classroom = page.findChild<QLineEdit*>("kcdeviceclassname");
    auto* students = page.findChild<QLineEdit*>("kcdevicestudent");
    QPushButton* next = buttonWithId(&page, "ID_BUTTON_NEXT");
    QVERIFY(school && classroom && students && next);
    // The next button stays off until both the school has been found and a classroom name is
    // given.
    QVERIFY(!next->isEnabled());

    school->setText("31001");
    QFocusEvent focusOut(QEvent::FocusOut);
    // The page looks the school up when the field loses focus. The event is sent directly, so the
    // test does not depend on the window system giving the field focus.
    QCoreApplication::sendEvent(school, &focusOut);
    // The name comes from the back end's answer, so its label shows that code 31001 was resolved.
    QTRY_VERIFY_WITH_TIMEOUT(labelWithText(&page, "Varon Demo School"), 10000);
    QVERIFY(!next->isEnabled()); // no classroom name yet
    classroom->setText("Room 7");
    QVERIFY(next->isEnabled());

    // The registration page shows its first step and its next button.
    const QImage shot = screenshot(&page, "signin-enrolment.png");
    QVERIFY(!shot.isNull());
    const KcRegionCheck check(shot, &page);
    QLabel* stepOne = visibleLabel(&page, "stepOne");
    QVERIFY(stepOne);
    QCOMPARE(check.label(stepOne, QObject::tr("ID_WRITE_MESSAGE")), QString());
    // The button is found by one id, "ID_BUTTON_NEXT", but its text has another, "ID_DEVICE_NEXT".
    QCOMPARE(check.button(next, QObject::tr("ID_DEVICE_NEXT")), QString());

    next->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.isFinishPageVisible(), 10000);
    // The test never fills in this field; the 30 is the page's own value, and it is sent as
    // "number" below.
    QCOMPARE(students->text(), QStringLiteral("30"));
    // After registering, "uid" holds the new device id, the same one that is written to the file.
    const QString deviceId = QCoreApplication::instance()->property("uid").toString();
    QVERIFY(!deviceId.isEmpty());
    QCOMPARE(KcDeviceInfoFile::readDeviceId(), deviceId);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(KcDeviceInfoFile::filePath()).constData(), &info), 0);
    // The mask cuts off the file type bits: a regular file's mode 0100600 becomes 0600, which is
    // read and write for the owner alone.
    QCOMPARE(int(info.st_mode & 0777), 0600);

    const QList<QJsonObject> requests = requestsSince(first);
    // One lookup and one registration. A second lookup, for instance from another loss of focus,
    // would fail here.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(pathOf(requests.at(0)), QStringLiteral("api/user/getschoolbycode"));
    QCOMPARE(requests.at(0).value("params").toObject().value("s_code").toString(), QStringLiteral("31001"));
    QCOMPARE(pathOf(requests.at(1)), QStringLiteral("api/equipment/register"));
    const QJsonObject params = requests.at(1).value("params").toObject();
    QCOMPARE(params.value("name").toString(), QStringLiteral("Room 7"));
    // The registration carries the school's id 1001, not the code 31001 that was typed.
    QCOMPARE(params.value("school_id").toString(), QStringLiteral("1001"));
    QCOMPARE(params.value("number").toString(), QStringLiteral("30"));

    buttonWithId(&page, "ID_BUTTON_OK")->click();
    // No wait is needed: click() runs the button's handlers before it returns.
    QCOMPARE(enrolled.count(), 1);
    QCOMPARE(enrolled.at(0).at(0).toString(), deviceId);
    QVERIFY(!page.isVisible());

    // The new device id is known to the back end and names a classroom whose uid is another number.
    IKcHttpRequester* requester = m_network->getHttpRequester();
    QSignalSpy answers(requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    requester->sendRequestEx({{"e_code", deviceId}}, EquipInfoApi, m_services->baseUrl(), 0);
    QVERIFY(answers.wait(10000));
    // Argument 1 of the signal is the reply object, between two strings.
    const QJsonObject answer = answers.first().at(1).toJsonObject();
    QVERIFY(answer.value("success").toBool());
    const QString uid = answer.value("data").toObject().value("e_code").toString();
    QVERIFY(!uid.isEmpty());
    // As with the demo classrooms, the id of the device and the uid of its classroom must not be
    // mixed up.
    QVERIFY(uid != deviceId);
}

// Creates the application object and runs the slots. The .moc include is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_SignIn)
#include "tst_signin.moc"
