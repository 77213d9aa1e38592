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
#include "kctestroots.h"
#include "kcwirehub.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/stat.h>

namespace {

// A back end that takes connections and never answers.
class SilentServer : public QTcpServer
{
public:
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

QJsonObject firstReply(const QList<QVariant>& arguments)
{
    return arguments.value(0).toJsonObject();
}

// Distinct colours of the picture, counted on a reduced copy.
int distinctColours(const QImage& image)
{
    const QImage small = image.scaled(200, 150).convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y));
    return colours.size();
}

QString artifactsDir()
{
    const QString dir = QStringLiteral(KC_BIN_DIR "/../tests/artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    QTRY_VERIFY(widget->isVisible());
    QTest::qWait(200); // one round of layout and painting
    const QImage shot = widget->grab().toImage();
    QVERIFY2(distinctColours(shot) >= 4, qPrintable(name + " looks blank"));
    QVERIFY(shot.save(QDir(artifactsDir()).filePath(name)));
}

QPushButton* buttonWithId(QWidget* root, const QString& id)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->property("ID").toString() == id)
            return button;
    }
    return nullptr;
}

} // namespace

class tst_SignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void chain_enrolledDevice();
    void chain_unknownDeviceOpensLoginWindow();
    void chain_refusedReplyShowsFailure_data();
    void chain_refusedReplyShowsFailure();
    void chain_silentServerHitsGuard();
    void enrolment_registersAndWritesFile();

private:
    QList<QJsonObject> requestsSince(int first) const;

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    QTemporaryDir m_dataDir;
    KcClassroomServices* m_services = nullptr;
    IKcNetWorkManager* m_network = nullptr;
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
    devices.append(QJsonObject{{"e_code", "200199"}, {"school", "31001"}, {"classroom", "Closed Room"},
                               {"enrolled", false}, {"realname", ""}, {"mobile", "13800000199"}});
    data.insert("devices", devices);
    const QString dataFile = m_dataDir.filePath("data.json");
    QFile out(dataFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(data).toJson());
    out.close();

    m_services = new KcClassroomServices(dataFile);
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    QCoreApplication::instance()->setProperty("scalefactor", 1.0);
    QCoreApplication::instance()->setProperty("ProjectName", "VaronClass");
    QCoreApplication::instance()->setProperty("API_DeviceUseable", "api/equipment/equipinfo");
    QCoreApplication::instance()->setProperty("API_GetIMSigName", "/api/im/getsign");
    QCoreApplication::instance()->setProperty("API_SchoolID", "api/user/getschoolbycode");
    QCoreApplication::instance()->setProperty("API_DeviceRegedit", "api/equipment/register");
    QCoreApplication::instance()->setProperty("IMBrokerHost", m_broker.host());
    QCoreApplication::instance()->setProperty("IMBrokerPort", m_broker.port());
    QDir::addSearchPath("imageDir", QStringLiteral(KC_SOURCE_DIR "/resources/Environment/images"));
    m_network = KcWirehub::getInst(nullptr);
    QVERIFY(m_network);
}

void tst_SignIn::init()
{
    QCoreApplication::instance()->setProperty("HostAddress", m_services->baseUrl());
    QCoreApplication::instance()->setProperty("uid", QVariant());
    QFile::remove(KcDeviceInfoFile::filePath());
}

void tst_SignIn::cleanupTestCase()
{
    KcIM::getInstance()->logout();
    delete m_services;
}

QList<QJsonObject> tst_SignIn::requestsSince(int first) const
{
    const QList<QJsonObject> all = m_services->receivedRequests();
    return all.mid(first);
}

static QString pathOf(const QJsonObject& request)
{
    QString path = request.value("path").toString();
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

void tst_SignIn::chain_enrolledDevice()
{
    QVERIFY(KcDeviceInfoFile::write("200101", "demo"));
    const int first = m_services->receivedRequests().size();
    QSignalSpy imSpy(KcIM::getInstance(), &KcIM::sigResult);

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    saveScreenshot(login.prepareWidget(), "signin-startup.png");
    QVERIFY(login.prepareWidget()->isStartPageVisible());

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), QStringLiteral("200101"));
    QCOMPARE(QCoreApplication::instance()->property("defaultSchoolName").toString(), QStringLiteral("Varon Demo School"));

    // The requests of the chain, in order.
    QStringList paths;
    QList<QJsonObject> requests = requestsSince(first);
    for (const QJsonObject& request : requests)
        paths << pathOf(request);
    const int device = paths.indexOf("api/equipment/equipinfo");
    const int sign = paths.indexOf("api/im/getsign");
    const int version = paths.indexOf("api/version/check");
    QVERIFY2(device >= 0 && sign > device && version > sign, qPrintable(paths.join(", ")));
    QCOMPARE(requests.at(device).value("params").toObject().value("e_code").toString(), QStringLiteral("200101"));
    const QJsonObject signParams = requests.at(sign).value("params").toObject();
    QCOMPARE(signParams.value("uid").toString(), QStringLiteral("200101"));
    QCOMPARE(signParams.value("postfix").toString(), QStringLiteral("VaronClass"));
    QCOMPARE(signParams.value("user_status").toString(), QStringLiteral("2"));

    // The IM login with the classroom uid as identifier.
    QTRY_VERIFY_WITH_TIMEOUT(!imSpy.isEmpty(), 10000);
    const QJsonObject result = firstReply(imSpy.first());
    QCOMPARE(result.value("RequstType").toString(), QStringLiteral("Login"));
    QCOMPARE(result.value("Success").toBool(), true);
    QCOMPARE(KcIM::getInstance()->identifier(), QStringLiteral("200101"));

    // A later check by another screen does not report a second sign-in.
    QSignalSpy checks(m_network->getVersionChecker()->getObject(), SIGNAL(sigAllVersionCheckResult(QJsonObject)));
    QSignalSpy checkErrors(m_network->getVersionChecker()->getObject(), SIGNAL(signalError(ErrorInfo)));
    m_network->getVersionChecker()->checkVersion(QJsonObject{{"versionInfoFilePath", "x"}, {"openAfterInstall", "y"}});
    QTRY_VERIFY_WITH_TIMEOUT(checks.count() + checkErrors.count() == 1, 10000);
    QCOMPARE(done.count(), 1);
}

void tst_SignIn::chain_unknownDeviceOpensLoginWindow()
{
    QVERIFY(KcDeviceInfoFile::write("999999", "demo"));
    auto* loginManager = static_cast<KcNetWorkManager*>(m_network)->loginManager();

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    QTRY_VERIFY_WITH_TIMEOUT(loginManager->loginWindow() != nullptr, 15000);
    KcLoginWindow* window = loginManager->loginWindow();
    QTRY_VERIFY(window->isVisible());

    // A wrong password is refused in the window; the chain keeps waiting.
    window->findChild<QLineEdit*>("loginMobileEdit")->setText("13800000102");
    window->findChild<QLineEdit*>("loginPasswordEdit")->setText("wrong");
    window->findChild<QPushButton*>("loginSignInButton")->click();
    QLabel* error = window->findChild<QLabel*>("loginErrorLabel");
    QTRY_VERIFY_WITH_TIMEOUT(!error->text().isEmpty(), 10000);
    QCOMPARE(done.count(), 0);

    window->findChild<QLineEdit*>("loginPasswordEdit")->setText("demo0102");
    window->findChild<QPushButton*>("loginSignInButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(QCoreApplication::instance()->property("uid").toString(), QStringLiteral("200102"));
    // The window closed itself without counting as giving up.
    QTRY_VERIFY(loginManager->loginWindow() == nullptr);
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
    QCOMPARE(KcIM::getInstance()->identifier(), QStringLiteral("200102"));
}

void tst_SignIn::chain_refusedReplyShowsFailure_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("message");
    QTest::newRow("device disabled") << "200199" << "device has been disabled";
}

void tst_SignIn::chain_refusedReplyShowsFailure()
{
    QFETCH(QString, deviceId);
    QFETCH(QString, message);
    QVERIFY(KcDeviceInfoFile::write(deviceId, "demo"));

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    KcPrepareAppWidget* screen = login.prepareWidget();
    QTRY_VERIFY_WITH_TIMEOUT(screen->isVisible() && screen->isNetworkErrorPageVisible(), 15000);
    QTRY_VERIFY(screen->findChildren<QLabel*>().count() > 0);
    bool shown = false;
    for (QLabel* label : screen->findChildren<QLabel*>())
        shown = shown || label->text() == message;
    QVERIFY2(shown, "the refusal's message is not on the failure page");
    QCOMPARE(done.count(), 0);
}

void tst_SignIn::chain_silentServerHitsGuard()
{
    SilentServer silent;
    QVERIFY(silent.isListening());
    QCoreApplication::instance()->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    QVERIFY(KcDeviceInfoFile::write("200101", "demo"));

    KcLogin login;
    login.setRequestTimeout(400);
    QCOMPARE(login.requestTimeout(), 400);
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    // The start-up page passes after its three seconds, then the guard ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(login.prepareWidget()->isVisible() && !login.prepareWidget()->isStartPageVisible(), 3000
                                     + 400 + 5000);
    QVERIFY(login.prepareWidget()->isNetworkErrorPageVisible());
    QCOMPARE(done.count(), 0);

    // Let the shared requester give up its pending request now, so that its late answer does not
    // reach the next test's requester users.
    QSignalSpy answers(m_network->getHttpRequester()->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    silent.close();
    qDeleteAll(silent.findChildren<QTcpSocket*>());
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 20000);
}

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
    QVERIFY(!next->isEnabled());

    school->setText("31001");
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(school, &focusOut);
    bool found = false;
    QTRY_VERIFY_WITH_TIMEOUT((found = [&] {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->text() == "Varon Demo School")
                return true;
        return false;
    }()), 10000);
    QVERIFY(!next->isEnabled()); // no classroom name yet
    classroom->setText("Room 7");
    QVERIFY(next->isEnabled());
    saveScreenshot(&page, "signin-enrolment.png");

    next->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.isFinishPageVisible(), 10000);
    QCOMPARE(students->text(), QStringLiteral("30"));
    const QString deviceId = QCoreApplication::instance()->property("uid").toString();
    QVERIFY(!deviceId.isEmpty());
    QCOMPARE(KcDeviceInfoFile::readDeviceId(), deviceId);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(KcDeviceInfoFile::filePath()).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);

    const QList<QJsonObject> requests = requestsSince(first);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(pathOf(requests.at(0)), QStringLiteral("api/user/getschoolbycode"));
    QCOMPARE(requests.at(0).value("params").toObject().value("s_code").toString(), QStringLiteral("31001"));
    QCOMPARE(pathOf(requests.at(1)), QStringLiteral("api/equipment/register"));
    const QJsonObject params = requests.at(1).value("params").toObject();
    QCOMPARE(params.value("name").toString(), QStringLiteral("Room 7"));
    QCOMPARE(params.value("school_id").toString(), QStringLiteral("1001"));
    QCOMPARE(params.value("number").toString(), QStringLiteral("30"));

    buttonWithId(&page, "ID_BUTTON_OK")->click();
    QCOMPARE(enrolled.count(), 1);
    QCOMPARE(enrolled.at(0).at(0).toString(), deviceId);
    QVERIFY(!page.isVisible());
}

QTEST_MAIN(tst_SignIn)
#include "tst_signin.moc"
