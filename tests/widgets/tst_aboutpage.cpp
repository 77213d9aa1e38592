// The about page against the real network centre, the back-end stand-in's version check and the
// updater stand-in in a temporary program folder: what a check starts, what it shows, and the
// update mark.
#include "kcclassroomservices.h"
#include "kctestroots.h"
#include "pageshot.h"

#include <kcmenuaboutwgt.h>
#include <kcnetworkmanager.h>
#include <kcversionchecker.h>
#include <kcwarningwidget.h>
#include <kcwirehub.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared with the whole "path" field of a recorded request, hence the leading slash; armFault()
// in check_outcome() names the same path without one.
const QString VersionCheckPath = QStringLiteral("/api/version/check");
// An upper limit, not a fixed delay: the waiting macros and qWaitFor() return as soon as their
// condition holds, so only a failing run takes this long.
constexpr int kAnswerMs = 10000;
// How long a check that must not start the updater is watched for a late start.
constexpr int kSettleMs = 1000;

} // namespace

// A check_outcome() row sets up its situation, opens the page on the shared network centre, clicks
// the button and compares counts with those taken just before the click. The services, the program
// folder and the updater's record file last for the whole run, so starts add up from row to row
// and only differences can be compared. cleanup() undoes what a row changed in the application's
// properties, the armed faults and the running updater.
class TstAboutPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void check_outcome_data();
    void check_outcome();
    void updateMark_followsTheProperty_data();
    void updateMark_followsTheProperty();
    void screenshot();

private:
    KcMenuAboutWgt* openPage();
    QList<QJsonObject> updaterStarts() const;
    int versionChecks() const;
    QStringList noticeTexts() const;
    void setOnline(bool online);
    bool startStandIn(const QString& runtimeDir);

    KcTestRoots m_roots;
    KcClassroomServices m_services;
    QTemporaryDir m_programDir;
    IKcNetWorkManager* m_network = nullptr;
    // Becomes null when the page is deleted, so cleanup() can delete it blindly and noticeTexts()
    // can test it.
    QPointer<KcMenuAboutWgt> m_page;
    QProcess m_running;
};

void TstAboutPage::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY(m_programDir.isValid());
    QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_BIN_DIR "/Environment/images"));
    QVERIFY2(m_services.start(), qPrintable(m_services.errorString()));
    QCoreApplication* app = QCoreApplication::instance();
    // Read only after start() has succeeded. The unreachable row overwrites this property and
    // cleanup() puts it back.
    app->setProperty("HostAddress", m_services.baseUrl());
    app->setProperty("version", "1.0.0");
    app->setProperty("ProjectName", "VaronClass");

    // The updater stand-in in a program folder of its own, recording there.
    const QString updater = m_programDir.filePath(QStringLiteral("VaroSoftwareUpdate"));
    QVERIFY(QFile::copy(QStringLiteral(KC_BIN_DIR "/VaroSoftwareUpdate"), updater));
    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Child processes inherit this variable, and startStandIn() passes it on through
    // systemEnvironment(). It must name the folder in which updaterStarts() looks for the record.
    qputenv("KC_UPDATER_RECORD_DIR", QFile::encodeName(m_programDir.path()));

    m_network = KcWirehub::getInst(nullptr);
    // The version checker is reached through the concrete class; qobject_cast gives null for an
    // object of another type, and the run stops here.
    auto* centre = qobject_cast<KcNetWorkManager*>(m_network->getObject());
    QVERIFY(centre);
    centre->versionChecker()->setUpdaterDir(m_programDir.path());
}

void TstAboutPage::cleanup()
{
    delete m_page;
    if (m_running.state() != QProcess::NotRunning) {
        // kill() does not wait for the end of the process. A following startStandIn() reuses
        // m_running, and QProcess refuses to start while it is still running.
        m_running.kill();
        m_running.waitForFinished();
    }
    QCoreApplication::instance()->setProperty("HostAddress", m_services.baseUrl());
    // Setting an invalid QVariant removes a dynamic property, which is the "missing" state of the
    // update mark test.
    QCoreApplication::instance()->setProperty("AppHaveUpdate", QVariant());
    QVERIFY(m_services.armFault("*", "none"));
}

KcMenuAboutWgt* TstAboutPage::openPage()
{
    // As the home screen opens it.
    m_page = new KcMenuAboutWgt(nullptr, 1.0);
    m_page->setIKcNetWorkManager(m_network);
    m_page->initWidget();
    m_page->showWidget();
    return m_page;
}

// Reads one JSON object per line, in the order of the file, so last() is the latest start. A file
// that cannot be opened counts as no start yet, and the empty piece after a final line break is
// skipped.
QList<QJsonObject> TstAboutPage::updaterStarts() const
{
    QList<QJsonObject> starts;
    QFile record(m_programDir.filePath(QStringLiteral("VaroSoftwareUpdate.record.jsonl")));
    if (!record.open(QIODevice::ReadOnly))
        return starts;
    for (const QByteArray& line : record.readAll().split('\n')) {
        if (!line.isEmpty())
            starts << QJsonDocument::fromJson(line).object();
    }
    return starts;
}

int TstAboutPage::versionChecks() const
{
    int count = 0;
    for (const QJsonObject& request : m_services.receivedRequests())
        count += request.value("path").toString() == VersionCheckPath;
    return count;
}

// Collects the text of the notices at any depth below the page, so comparing with a list of one
// also proves that there is no second notice.
QStringList TstAboutPage::noticeTexts() const
{
    QStringList texts;
    if (m_page) {
        for (KcWarningWidget* notice : m_page->findChildren<KcWarningWidget*>())
            texts << notice->getWarningLbl()->text();
    }
    return texts;
}

// Calls the monitor's method by name through the meta-object system, so its class need not be
// known here. The direct connection completes the call before the click that follows, and a
// missing method makes invokeMethod() return false.
void TstAboutPage::setOnline(bool online)
{
    QObject* monitor = m_network->getNetWorkStateMonitor()->getObject();
    QVERIFY(QMetaObject::invokeMethod(monitor, "sglNetWorkState", Qt::DirectConnection, Q_ARG(bool, online)));
}

// An updater left running, with the given runtime root, until the test ends it.
bool TstAboutPage::startStandIn(const QString& runtimeDir)
{
    const int before = updaterStarts().size();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KC_RUNTIME_DIR"), runtimeDir);
    m_running.setProcessEnvironment(environment);
    // The stay outlasts the waits after it: at most 10 s for the record and 31 s in
    // check_outcome(). The updater is therefore still running at the click.
    m_running.start(m_programDir.filePath(QStringLiteral("VaroSoftwareUpdate")), {"--stay-ms", "60000"});
    // A started process is not enough: its record line must be there too. Otherwise the line could
    // arrive after startsBefore is taken and be counted as a start made by the page.
    return m_running.waitForStarted() && QTest::qWaitFor([&] { return updaterStarts().size() == before + 1; }, kAnswerMs);
}

void TstAboutPage::check_outcome_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("checkSent");

    QTest::newRow("answered") << "answered" << QString() << 1 << true;
    QTest::newRow("our updater runs") << "ours running" << "ID_OTHEREXE_UPDATE" << 0 << true;
    QTest::newRow("another classroom's updater runs") << "other running" << QString() << 1 << true;
    QTest::newRow("offline") << "offline" << "ID_SCENARIO_SPEAKER_NETWORKERROR" << 0 << false;
    // checkSent tells what the services received. Here the request goes to a different port, so
    // they count none; in the refused row the request reaches them and is counted before it fails.
    QTest::newRow("back end unreachable") << "unreachable" << "ID_SCENARIO_SPEAKER_NETWORKERROR" << 0 << false;
    QTest::newRow("check refused") << "refused" << "ID_CHECK_UPDATE_ERROR" << 0 << true;
}

void TstAboutPage::check_outcome()
{
    QFETCH(QString, situation);
    QFETCH(QString, notice);
    QFETCH(int, starts);
    QFETCH(bool, checkSent);

    if (situation == "ours running")
        QVERIFY(startStandIn(m_roots.runtimeDir()));
    else if (situation == "other running")
        QVERIFY(startStandIn(m_roots.path() + "/another-classroom-run"));
    else if (situation == "unreachable")
        QCoreApplication::instance()->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort()));
    else if (situation == "refused")
        QVERIFY(m_services.armFault("api/version/check", "refuse"));

    KcMenuAboutWgt* page = openPage();
    // Set in both directions, because the network centre is shared by the rows and "offline" must
    // not carry over into the next one.
    setOnline(situation != "offline");
    auto* button = page->findChild<QPushButton*>(QStringLiteral("pushBtn"));
    QVERIFY(button);
    // Taken after the setup, so that neither the updater from startStandIn() nor anything sent
    // while the page opened is counted.
    const int startsBefore = updaterStarts().size();
    const int checksBefore = versionChecks();

    QTest::mouseClick(button, Qt::LeftButton);
    if (situation != "offline")
        QCOMPARE(button->text(), QStringLiteral("ID_CHECKING"));

    if (!notice.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(noticeTexts(), QStringList{notice}, kAnswerMs);
        // Beside the button: its top-right corner less (144, 96).
        const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
        // With the button's top-right corner at (500, 300) the notice is expected at (356, 204).
        // Both sides are screen coordinates, as pos() is for a window of its own.
        QCOMPARE(page->findChild<KcWarningWidget*>()->pos(), corner - QPoint(144, 96));
    }
    if (starts > 0)
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts().size() - startsBefore, starts, kAnswerMs);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("ID_CHECK_UPDATE"), kAnswerMs);
    // The wait above ends at the first matching count, so a surplus start shows only after this
    // pause. For rows that expect no start, the comparison below is the only one.
    QTest::qWait(kSettleMs);
    QCOMPARE(updaterStarts().size() - startsBefore, starts);
    QCOMPARE(versionChecks() - checksBefore, checkSent ? 1 : 0);
    if (notice.isEmpty())
        QCOMPARE(noticeTexts(), QStringList());

    if (starts > 0) {
        // The checker's result, as the page handed it on, names this program's files.
        const QStringList arguments = updaterStarts().last().value("arguments").toVariant().toStringList();
        // The JSON text is the argument right after "--result". If it were absent, value() would
        // give an empty string, which parses to an empty object and fails the comparisons below.
        const int at = arguments.indexOf("--result");
        QVERIFY(at >= 0);
        const QJsonObject entry = QJsonDocument::fromJson(arguments.value(at + 1).toUtf8())
                                          .object().value("checkResults").toArray().at(0).toObject();
        const QString programDir = QCoreApplication::applicationDirPath();
        QCOMPARE(entry.value("versionInfoFilePath").toString(), programDir + "/version.ini");
        QCOMPARE(entry.value("openAfterInstall").toString(), programDir + "/VaronClass.exe");
    }
}

void TstAboutPage::updateMark_followsTheProperty_data()
{
    QTest::addColumn<QVariant>("appHaveUpdate");
    QTest::addColumn<bool>("shown");
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("true") << QVariant(true) << true;
}

void TstAboutPage::updateMark_followsTheProperty()
{
    QFETCH(QVariant, appHaveUpdate);
    QFETCH(bool, shown);
    QCoreApplication::instance()->setProperty("AppHaveUpdate", appHaveUpdate);
    KcMenuAboutWgt* page = openPage();
    auto* mark = page->findChild<QLabel*>(QStringLiteral("updateMark"));
    auto* button = page->findChild<QPushButton*>(QStringLiteral("pushBtn"));
    QVERIFY(mark && button);
    QCOMPARE(mark->isVisible(), shown);
    // At 8 x 8, the offset of 4 by 4 checked below centres the mark on the button's corner. Size
    // and place are compared for a hidden mark too.
    QCOMPARE(mark->size(), QSize(8, 8));
    // Its top-left corner 4 left of and 4 above the button's top-right corner.
    QCOMPARE(mark->mapToGlobal(QPoint(0, 0)), button->mapToGlobal(QPoint(button->width(), 0)) - QPoint(4, 4));
}

void TstAboutPage::screenshot()
{
    QCoreApplication::instance()->setProperty("AppHaveUpdate", true);
    KcMenuAboutWgt* page = openPage();
    const QImage shot = PageShot::take(page, QStringLiteral("about-page.png"));
    QVERIFY(!shot.isNull());
    auto* button = page->findChild<QPushButton*>(QStringLiteral("pushBtn"));
    // The logo and the check button in the product's blue, the mark in red.
    const QRect logo(PageShot::placeIn(page, button).center().x() - 45, 8 + 33 + 34, 90, 68);
    // Lower limits rather than exact counts: more than 1530 of the logo's 6120 pixels, 1408 of
    // 2816 for the button and 21 of 64 for the mark.
    QVERIFY(PageShot::pixelsLike(shot, logo, QColor("#2784FF")) > 90 * 68 / 4);
    QVERIFY(PageShot::pixelsLike(shot, PageShot::placeIn(page, button), QColor("#2784FF")) > 88 * 32 / 2);
    auto* mark = page->findChild<QLabel*>(QStringLiteral("updateMark"));
    QVERIFY(PageShot::pixelsLike(shot, PageShot::placeIn(page, mark), QColor("#FF4D4F")) > 8 * 8 / 3);
}

QTEST_MAIN(TstAboutPage)
#include "tst_aboutpage.moc"
