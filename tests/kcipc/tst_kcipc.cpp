/*
 * Checks texts that cross a KcIPC channel between real processes: who receives them, whether they
 * arrive whole and in order, and what becomes of the socket files. Peer starts a kcipc_peer
 * process, writes commands to its standard input and turns the lines it prints back into lists of
 * received texts. Those lines are read while this process's event loop turns or a QProcess wait
 * runs, so results are awaited with the QTRY macros. A peer has to pass waitReady() before a test
 * relies on it, as its pid, and so its socket's name, is unknown until then. The test roots are
 * made anew for each test and data row.
 */
#include "kcipc.h"
#include "kctestroots.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Peer::socketName() uses this constant and not the channel the peer was started with, so it fits
// only peers on this channel.
constexpr int kChannel = 23456;
constexpr int kLongWaitMs = 30000;

// A kcipc_peer process on a channel, with what each of its objects has received.
class Peer
{
public:
    // Only starts the process; waitReady() has to follow before pid() or socketName() mean
    // anything.
    Peer(int channel, int objects, const QStringList& options = {})
    {
        // The child's error output goes straight to this test's own, so that only its standard
        // output is parsed.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
        m_process.start(QCoreApplication::applicationDirPath() + "/kcipc_peer",
                        QStringList{QString::number(channel), QString::number(objects)} + options);
        // In time although the process has been started: readOutput() runs only from the event
        // loop or a wait on the process, and it needs one list for each object.
        m_received.resize(objects);
    }
    // Also ends the process when a failed check has left the test early. It gets five seconds to
    // quit by itself before it is killed.
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // True once the "ready" line has been read. waitForReadyRead() emits the signal that runs
    // readOutput(), which sets m_pid, so no event loop is needed here. The wait goes in slices of
    // 100 ms, for ten seconds at most, and stops early when the process ends.
    bool waitReady()
    {
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (m_pid == 0 && clock.elapsed() < 10000 && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_pid != 0;
    }
    qint64 pid() const { return m_pid; }
    QString socketName() const { return QStringLiteral("kcipc-%1-%2.sock").arg(kChannel).arg(m_pid); }

    // Base64 keeps line breaks and zero characters out of the command line. An empty text becomes
    // "send " with nothing after it, which the peer still takes as a command.
    void send(const QString& text)
    {
        m_process.write("send " + text.toUtf8().toBase64() + '\n');
    }
    // Asks it to end and waits; true when it ended by itself with status 0.
    bool quit()
    {
        m_process.write("quit\n");
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }
    // The process is given no chance to clean up, so its socket file stays behind.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    const QStringList& received(int object) const { return m_received.at(object); }

private:
    // Output comes in arbitrary pieces, so an unfinished line stays in m_output for the next call.
    // From "recv 0 YWI=\nrecv 1 Y" object 0 gets "ab", and "recv 1 Y" waits for its rest.
    void readOutput()
    {
        m_output.append(m_process.readAllStandardOutput());
        int end = 0;
        while ((end = m_output.indexOf('\n')) >= 0) {
            const QByteArray line = m_output.left(end);
            m_output.remove(0, end + 1);
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "ready") {
                m_pid = parts.value(1).toLongLong();
            } else if (parts.value(0) == "recv") {
                // An empty text has an empty third part and is still appended, so it counts in the
                // size of the list.
                const int object = parts.value(1).toInt();
                const QByteArray utf8 = QByteArray::fromBase64(parts.value(2));
                m_received[object].append(QString::fromUtf8(utf8.constData(), utf8.size()));
            }
        }
    }

    QProcess m_process;
    QByteArray m_output;
    // 0 until the "ready" line has been read.
    qint64 m_pid = 0;
    QVector<QStringList> m_received;
};

// Sends numbered texts from its own thread.
class SenderThread : public QThread
{
public:
    // The KcIPC object is borrowed and has to outlive the thread. The name must hold no '-', as
    // the receiving check splits the texts there.
    SenderThread(KcIPC* ipc, const QString& name, int count)
        : m_ipc(ipc)
        , m_name(name)
        , m_count(count)
    {
    }

protected:
    void run() override
    {
        for (int i = 0; i < m_count; ++i)
            m_ipc->sentInfo(QStringLiteral("%1-%2").arg(m_name).arg(i));
    }

private:
    KcIPC* m_ipc;
    QString m_name;
    int m_count;
};

// The permission bits with setuid, setgid and sticky, or -1 if there is no such path. lstat()
// reports a symbolic link itself, not its target.
int modeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A socket file with nobody listening on it, as a process that died leaves behind.
bool makeDeadSocketFile(const QString& path)
{
    // bind() creates the file, and without listen() a connection to it is refused. Closing the
    // descriptor does not remove the file.
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A path that fills the whole array is turned away too, which leaves room for the ending zero
    // from the cleared struct.
    if (native.size() >= int(sizeof(address.sun_path)))
        return false;
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A length in four big-endian bytes, then the payload. The length is passed separately so that it
// can promise more than follows: frame("cut", 50) is 00 00 00 32 and three bytes of text.
QByteArray frame(const QByteArray& payload, quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, bytes.data());
    return bytes + payload;
}

} // namespace

class TstKcIpc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fanOutBetweenProcesses();
    void textsArriveWhole_data();
    void textsArriveWhole();
    void sendingFromThreads_data();
    void sendingFromThreads();
    void keepsUpWithThousandsOfTexts();
    void deadPeersArePruned_data();
    void deadPeersArePruned();
    void badInputLosesOnlyItself_data();
    void badInputLosesOnlyItself();
    void socketFolderAndLifetime();
    void endingProcessDeliversItsLastTexts_data();
    void endingProcessDeliversItsLastTexts();

private:
    std::unique_ptr<KcTestRoots> m_roots;
};

void TstKcIpc::init()
{
    m_roots = std::make_unique<KcTestRoots>();
    QVERIFY(m_roots->isValid());
}

// Runs after the test function has returned, so its local peers and KcIPC objects are gone before
// the roots are.
void TstKcIpc::cleanup()
{
    m_roots.reset();
}

void TstKcIpc::fanOutBetweenProcesses()
{
    KcIPC sender(kChannel, false);
    KcIPC listener(kChannel, false);
    QSignalSpy senderSpy(&sender, &KcIPC::sigRecvInfo);
    QSignalSpy listenerSpy(&listener, &KcIPC::sigRecvInfo);

    Peer first(kChannel, 2);
    Peer second(kChannel, 2);
    Peer elsewhere(kChannel + 1, 1);
    QVERIFY(first.waitReady() && second.waitReady() && elsewhere.waitReady());

    const QStringList texts = {"ID_SEND_STROKE_DATA_TO_KCNETSTROKECONTROLLER",
                               R"({"eventid":"ID_CANVAS_SHOW","page":1})", "third"};
    for (const QString& text : texts)
        sender.sentInfo(text);
    for (const Peer* peer : {&first, &second}) {
        for (int object = 0; object < 2; ++object)
            QTRY_COMPARE(peer->received(object), texts);
    }

    // The other way: every object here gets its copy, the sending process none.
    first.send("from the first peer");
    // Three texts from this process and one from the first peer.
    QTRY_COMPARE(second.received(1).size(), 4);
    QCOMPARE(second.received(0).last(), QStringLiteral("from the first peer"));
    // A count of exactly one also shows that the three texts sent above reached neither object of
    // this process, not even the listener.
    QTRY_COMPARE(senderSpy.count(), 1);
    QTRY_COMPARE(listenerSpy.count(), 1);
    QCOMPARE(listenerSpy.at(0).at(0).toString(), QStringLiteral("from the first peer"));
    QCOMPARE(first.received(0), texts);
    QCOMPARE(first.received(1), texts);

    // Nothing crossed to the other channel, and nothing came back to this process's sender.
    QVERIFY(elsewhere.received(0).isEmpty());
    QCOMPARE(senderSpy.count(), 1);
}

void TstKcIpc::textsArriveWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("several lines") << QStringLiteral("line one\nline two\r\n\n{\"eventid\":\"x\"}\n");
    QTest::newRow("non-Latin") << QStringLiteral("板书 ✓ Grüße \U0001F600");
    QTest::newRow("empty") << QString();
    // The explicit length keeps the text from ending at its zero character.
    QTest::newRow("zero character") << QString::fromUtf16(u"a\0b", 3);
    QString large;
    large.reserve(1 << 20);
    // The running numbers make a lost or swapped piece show up, which one repeated character would
    // not.
    for (int i = 0; large.size() < (1 << 20); ++i)
        large += QStringLiteral("%1,").arg(i);
    large.truncate(1 << 20);
    QTest::newRow("1 MiB") << large;
}

void TstKcIpc::textsArriveWhole()
{
    QFETCH(QString, text);
    KcIPC sender(kChannel, false);
    Peer peer(kChannel, 2);
    QVERIFY(peer.waitReady());

    sender.sentInfo(text);
    // A second text shows that the end of the first was found correctly.
    sender.sentInfo("after");
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(1).size(), 2, kLongWaitMs);
    QTRY_COMPARE(peer.received(0).size(), 2);
    for (int object = 0; object < 2; ++object) {
        QCOMPARE(peer.received(object).at(0).size(), text.size());
        // Compared with QVERIFY, so that a mismatch does not print a text of up to 1 MiB.
        QVERIFY(peer.received(object).at(0) == text);
        QCOMPARE(peer.received(object).at(1), QStringLiteral("after"));
    }
}

void TstKcIpc::sendingFromThreads_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("sharedObject");
    QTest::newRow("one worker") << 1 << true;
    QTest::newRow("four workers, one object") << 4 << true;
    QTest::newRow("four workers, own objects") << 4 << false;
}

void TstKcIpc::sendingFromThreads()
{
    QFETCH(int, threads);
    QFETCH(bool, sharedObject);
    constexpr int kPerThread = 400;

    Peer peer(kChannel, 2);
    QVERIFY(peer.waitReady());

    std::vector<std::unique_ptr<KcIPC>> objects;
    std::vector<std::unique_ptr<SenderThread>> senders;
    for (int t = 0; t < threads; ++t) {
        // With a shared object only the first round creates one and the others reuse it: four
        // workers use one object, or four.
        if (objects.empty() || !sharedObject)
            objects.push_back(std::make_unique<KcIPC>(kChannel, false));
        senders.push_back(std::make_unique<SenderThread>(objects.back().get(),
                                                         QStringLiteral("t%1").arg(t), kPerThread));
    }
    for (auto& sender : senders)
        sender->start();
    // wait() blocks this thread and its event loop, so the test passes only if sentInfo() returns
    // without their help.
    for (auto& sender : senders)
        QVERIFY(sender->wait(kLongWaitMs));

    for (int object = 0; object < 2; ++object) {
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(object).size(), threads * kPerThread, kLongWaitMs);
        // Each sender's texts in the order it sent them.
        QVector<int> next(threads, 0);
        // Texts of different threads may mix, but each thread's numbers must rise by one from 0.
        // "t2-7" is right only when next[2] is 7. With the total checked above, none is missing or
        // doubled.
        for (const QString& text : peer.received(object)) {
            const QStringList parts = text.split('-');
            QCOMPARE(parts.size(), 2);
            const int t = parts.at(0).mid(1).toInt();
            QCOMPARE(parts.at(1).toInt(), next[t]);
            ++next[t];
        }
    }
}

void TstKcIpc::keepsUpWithThousandsOfTexts()
{
    // A few thousand small texts a second: 5000 must be through well within the wait below.
    constexpr int kTexts = 5000;
    KcIPC sender(kChannel, false);
    Peer peer(kChannel, 1);
    QVERIFY(peer.waitReady());

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kTexts; ++i)
        sender.sentInfo(QStringLiteral("{\"eventid\":\"ID_STROKE\",\"n\":%1}").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(0).size(), kTexts, 10000);
    qInfo() << kTexts << "texts through in" << clock.elapsed() << "ms";
    QCOMPARE(peer.received(0).last(), QStringLiteral("{\"eventid\":\"ID_STROKE\",\"n\":%1}").arg(kTexts - 1));
}

// The three ways to a dead file: a peer killed while connected, a pid that no longer runs, and a
// running process that does not listen.
void TstKcIpc::deadPeersArePruned_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("killed peer") << "killed";
    QTest::newRow("file of an ended process") << "ended";
    QTest::newRow("refusing file of a live process") << "refusing";
}

void TstKcIpc::deadPeersArePruned()
{
    QFETCH(QString, kind);
    const QString folder = m_roots->runtimeDir();
    KcIPC sender(kChannel, false);
    Peer live(kChannel, 1);
    QVERIFY(live.waitReady());

    QString stale;
    std::unique_ptr<Peer> victim;
    QProcess other;
    if (kind == "killed") {
        victim = std::make_unique<Peer>(kChannel, 1);
        QVERIFY(victim->waitReady());
        // Makes the sender connect to the victim first, so that the kill breaks a connection in
        // use.
        sender.sentInfo("before");
        QTRY_COMPARE(victim->received(0).size(), 1); // connected to it
        stale = folder + '/' + victim->socketName();
        victim->kill();
    } else {
        other.start("sleep", {kind == "ended" ? "0" : "60"});
        QVERIFY(other.waitForStarted());
        // Read before the wait below, since processId() is 0 once the process has finished.
        const qint64 pid = other.processId();
        if (kind == "ended")
            QVERIFY(other.waitForFinished());
        stale = folder + QStringLiteral("/kcipc-%1-%2.sock").arg(kChannel).arg(pid);
        QVERIFY(makeDeadSocketFile(stale));
    }
    // Without this the later check for the file's removal could pass for a file that never
    // existed.
    QVERIFY(QFile::exists(stale));

    sender.sentInfo("to the living");
    // contains() and not a comparison of the lists, because in the "killed" case the living peer
    // was also sent "before".
    QTRY_VERIFY(live.received(0).contains("to the living"));
    QTRY_VERIFY(!QFile::exists(stale));
    // The living peer's file stays.
    QVERIFY(QFile::exists(folder + '/' + live.socketName()));

    // Only the "refusing" case still has its sleep running here.
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
}

void TstKcIpc::badInputLosesOnlyItself_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // what the peer delivers from those bytes

    QTest::newRow("cut in the header") << QByteArray("\0\0", 2) << QStringList();
    QTest::newRow("cut in the text") << frame("only part", 100) << QStringList();
    QTest::newRow("whole, then cut") << frame("whole", 5) + frame("cut", 50) << QStringList{"whole"};
    // The first frame has a correct length but an invalid text, so it alone is dropped and the
    // next is read from the right place.
    QTest::newRow("not UTF-8, then fine") << frame("\xff\xfe\xfd", 3) + frame("fine", 4)
                                          << QStringList{"fine"};
    QTest::newRow("over the limit, cut") << frame("xx", 16u * 1024 * 1024 + 1) << QStringList();
    const quint32 over = 16u * 1024 * 1024 + 1;
    // All 16777217 bytes of the first payload follow, and "next" is found only if exactly that
    // many are skipped.
    QTest::newRow("over the limit, skipped whole")
        << frame(QByteArray(int(over), 'x'), over) + frame("next", 4) << QStringList{"next"};
}

void TstKcIpc::badInputLosesOnlyItself()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    KcIPC sender(kChannel, false);
    Peer peer(kChannel, 1);
    QVERIFY(peer.waitReady());

    {
        QLocalSocket raw;
        // Connects to the peer's socket directly, so that bytes can be sent that KcIPC would not
        // frame this way.
        raw.connectToServer(m_roots->runtimeDir() + '/' + peer.socketName());
        QVERIFY(raw.waitForConnected(5000));
        raw.write(bytes);
        while (raw.bytesToWrite() > 0)
            QVERIFY(raw.waitForBytesWritten(kLongWaitMs));
        raw.disconnectFromServer();
    }
    // Two connections have no order between them, so the raw one's texts are awaited before the
    // sender adds its own. With nothing expected there is nothing to wait for.
    if (!expected.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(0), expected, kLongWaitMs);

    // The peer still takes texts from its other connections.
    sender.sentInfo("still listening");
    // The whole list is compared, so a text delivered from a cut or invalid frame fails here as
    // well.
    QTRY_COMPARE(peer.received(0), expected + QStringList{"still listening"});
}

void TstKcIpc::socketFolderAndLifetime()
{
    const QString folder = m_roots->runtimeDir();
    const QString own = folder + QStringLiteral("/kcipc-%1-%2.sock").arg(kChannel).arg(::getpid());
    // Mode 0705, wider than the 0700 that creating the first object has to bring it to.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));

    auto* first = new KcIPC(kChannel, false);
    QCOMPARE(modeOf(folder), 0700);
    QVERIFY(QFile::exists(own));
    auto* second = new KcIPC(kChannel, false);
    delete first;
    QVERIFY(QFile::exists(own)); // the channel still has an object
    QSignalSpy spy(second, &KcIPC::sigRecvInfo);

    Peer peer(kChannel, 1);
    QVERIFY(peer.waitReady());
    peer.send("to the second");
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("to the second"));

    // The last object takes the channel's socket with it; a new one opens it again.
    delete second;
    // Checked without a wait: the file has to be gone when the destructor returns.
    QVERIFY(!QFile::exists(own));
    KcIPC third(kChannel, false);
    QVERIFY(QFile::exists(own));
    QSignalSpy thirdSpy(&third, &KcIPC::sigRecvInfo);
    // The peer has already sent to the socket that was removed and now has to reach the new one at
    // the same path.
    peer.send("to the third");
    QVERIFY(thirdSpy.wait());
    QCOMPARE(thirdSpy.at(0).at(0).toString(), QStringLiteral("to the third"));
}

// With "leak" the peer lets go of its objects after its event loop, so their destructors do not
// run and the texts have to get out without them.
void TstKcIpc::endingProcessDeliversItsLastTexts_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("objects deleted") << QStringList();
    QTest::newRow("objects kept until exit") << QStringList{"leak"};
}

void TstKcIpc::endingProcessDeliversItsLastTexts()
{
    QFETCH(QStringList, options);
    KcIPC receiver(kChannel, false);
    QSignalSpy spy(&receiver, &KcIPC::sigRecvInfo);
    Peer peer(kChannel, 2, options);
    QVERIFY(peer.waitReady());
    const QString socket = m_roots->runtimeDir() + '/' + peer.socketName();
    QVERIFY(QFile::exists(socket));

    // Sent and ended at once: the text still goes out, the process ends cleanly and takes its
    // socket file with it.
    const QString large(200000, QLatin1Char('z'));
    // Both texts and the quit command are written without waiting for an arrival, so the peer may
    // read them all in one go.
    peer.send("last words");
    peer.send(large);
    QVERIFY(peer.quit());
    // The peer has already ended here, so what arrives must have left it before its exit.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("last words"));
    QVERIFY(spy.at(1).at(0).toString() == large);
    QVERIFY(!QFile::exists(socket));
}

// Provides the QCoreApplication that the event loop and applicationDirPath() need, without a
// display.
QTEST_GUILESS_MAIN(TstKcIpc)
#include "tst_kcipc.moc"
