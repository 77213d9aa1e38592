/*
 * Checks how the two process-wide HID readers, "busdog" and "navhid", are made, shared and closed,
 * with fakes for the driver service, filter driver and raw input set in TouchPortLayers. State
 * carries over between the functions: namesBeforeInstall leaves a service whose version is too
 * low, oneInstanceEachWhenThreadsAskAtOnce raises that version and makes both readers, and the
 * last two functions use those readers. QtTest calls the slots in declaration order, so moving one
 * changes what the next starts from.
 */
#include "ihidreader.h"
#include "kcfakedriverservice.h"
#include "kcfakefilterdriver.h"
#include "kcfakerawinput.h"
#include "touchportlayers.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int WaitMs = 5000;
// The path as a service entry holds it. With SystemRoot set to C:\Windows, the leading \SystemRoot
// must become that folder before the file version is asked for.
const QString ConfiguredPath = QStringLiteral("\\SystemRoot\\System32\\drivers\\busdog.sys");

} // namespace

// The readers are process-wide: the functions run in this order on purpose.
class TstTouchStatics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void driverInstalled_data();
    void driverInstalled();
    void namesBeforeInstall_data();
    void namesBeforeInstall();
    void oneInstanceEachWhenThreadsAskAtOnce();
    void filterReaderStaysOnceMade();
    void closeStopsRawReader();

private:
    KcFakeDriverService m_service;
    KcFakeFilterDriver m_driver;
    KcFakeRawInput m_rawInput;
};

void TstTouchStatics::initTestCase()
{
    qputenv("SystemRoot", "C:\\Windows");
    TouchPortLayers::setFilterDriver(&m_driver);
    TouchPortLayers::setRawInput(&m_rawInput);
}

void TstTouchStatics::cleanupTestCase()
{
    // Runs while the fakes are still set, because they are members that the readers may be using.
    // After closeStopsRawReader this is a second close, so closing twice has to work.
    IHidReader::CloseHidInstance();
    TouchPortLayers::setDriverService(nullptr);
    TouchPortLayers::setFilterDriver(nullptr);
    TouchPortLayers::setRawInput(nullptr);
}

void TstTouchStatics::driverInstalled_data()
{
    QTest::addColumn<bool>("fake");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("installed");

    QTest::newRow("this machine") << false << QString() << QString() << false;
    QTest::newRow("no service") << true << QString() << "0.2.2.0" << false;
    QTest::newRow("0.2.2.0") << true << "busdog" << "0.2.2.0" << true;
    QTest::newRow("0.3.0.0") << true << "busdog" << "0.3.0.0" << true;
    QTest::newRow("0.10.0.0") << true << "busdog" << "0.10.0.0" << true;
    QTest::newRow("0.2.1.9") << true << "busdog" << "0.2.1.9" << false;
    QTest::newRow("no version") << true << "busdog" << "" << false;
    QTest::newRow("unreadable version") << true << "busdog" << "v0.3" << false;
}

void TstTouchStatics::driverInstalled()
{
    QFETCH(bool, fake);
    QFETCH(QString, service);
    QFETCH(QString, version);
    QFETCH(bool, installed);
    KcFakeDriverService driverService;
    driverService.setService(service, ConfiguredPath);
    driverService.setVersion(version);
    TouchPortLayers::setDriverService(fake ? &driverService : nullptr);
    QCOMPARE(IHidReader::IsDirverInstall(), installed);
    // Without a service name there is no path to look up, so the file asked for is checked only in
    // the rows that name one.
    if (fake && !service.isEmpty())
        QCOMPARE(driverService.askedFiles(), QStringList{QStringLiteral("C:\\Windows\\System32\\drivers\\busdog.sys")});
    TouchPortLayers::setDriverService(nullptr);
}

void TstTouchStatics::namesBeforeInstall_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("busdog, driver missing") << QByteArray("busdog");
    QTest::newRow("BusDog") << QByteArray("BusDog");
    QTest::newRow("NavHid") << QByteArray("NavHid");
    QTest::newRow("empty") << QByteArray("");
}

void TstTouchStatics::namesBeforeInstall()
{
    QFETCH(QByteArray, name);
    m_service.setService(QStringLiteral("busdog"), ConfiguredPath);
    m_service.setVersion(QStringLiteral("0.2.1.9"));
    TouchPortLayers::setDriverService(&m_service);
    QCOMPARE(IHidReader::GetHidInstance(name.constData()), nullptr);
}

void TstTouchStatics::oneInstanceEachWhenThreadsAskAtOnce()
{
    m_service.setVersion(QStringLiteral("0.2.2.0"));
    // Makes opening the driver slow, so the other threads ask while the first creation is still
    // under way.
    m_driver.setOpenDelay(50);
    constexpr int Threads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<IHidReader*> busDog(Threads, nullptr);
    std::vector<IHidReader*> navHid(Threads, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < Threads; ++i) {
        // Each thread gets its own copy of i and writes only to its own elements of the two
        // vectors, so the results need no lock.
        threads.emplace_back(QThread::create([&, i] {
            ++ready;
            while (!go)
                QThread::yieldCurrentThread();
            // Odd threads ask for "busdog" first and even ones for "navhid" first. If making one
            // reader blocked the other, the wait below would time out.
            if (i % 2) {
                busDog[i] = IHidReader::GetHidInstance("busdog");
                navHid[i] = IHidReader::GetHidInstance("navhid");
            } else {
                navHid[i] = IHidReader::GetHidInstance("navhid");
                busDog[i] = IHidReader::GetHidInstance("busdog");
            }
        }));
        threads.back()->start();
    }
    // Opens the gate once all eight threads are spinning on it, so their first calls come close
    // together.
    while (ready < Threads)
        QThread::yieldCurrentThread();
    go = true;
    for (auto& thread : threads)
        QVERIFY(thread->wait(WaitMs));
    m_driver.setOpenDelay(0);
    QVERIFY(busDog.front() && navHid.front());
    QVERIFY(static_cast<void*>(busDog.front()) != static_cast<void*>(navHid.front()));
    for (int i = 0; i < Threads; ++i) {
        QCOMPARE(busDog[i], busDog.front());
        QCOMPARE(navHid[i], navHid.front());
    }
}

void TstTouchStatics::filterReaderStaysOnceMade()
{
    IHidReader* made = IHidReader::GetHidInstance("busdog");
    QVERIFY(made);
    // A reader that exists must be returned even when no driver service is left to confirm the
    // installation.
    TouchPortLayers::setDriverService(nullptr);
    QCOMPARE(IHidReader::GetHidInstance("busdog"), made);
}

void TstTouchStatics::closeStopsRawReader()
{
    IHidReader* reader = IHidReader::GetHidInstance("navhid");
    reader->StartTraceReader();
    // Without this wait the close could come before the raw input loop runs, and the next check
    // would prove nothing.
    QVERIFY(m_rawInput.waitForRuns(1, WaitMs));
    IHidReader::CloseHidInstance();
    QVERIFY(!m_rawInput.isRunning());
    // The pointer must stay usable after the close; false says there was no running trace left to
    // stop.
    QCOMPARE(reader->StopTraceReader(), false);
}

QTEST_GUILESS_MAIN(TstTouchStatics)
#include "tst_touchstatics.moc"
