/*
 * Checks a client-side network hub end to end: HTTP requests, version checks, login storage,
 * action reports and connection monitoring, against real loopback servers. The test class starts
 * one shared back end for the whole run, and init() points the application properties at it before
 * each test function or data row, so tests may change those properties freely. A typical test
 * attaches a signal spy, calls the object under test, lets the event loop run until the answer
 * arrives, and then compares the emitted values with what the server recorded. Two small TCP
 * servers provide malformed, silent or very large replies, and a log collector lets tests inspect
 * what was printed.
 */
#include "kcclassroomservices.h"
#include "kctestroots.h"

#include "kchttprequester.h"
#include "kcloginmanager.h"
#include "kcnetworkmanager.h"
#include "kcnetworkstatemonitor.h"
#include "kcuseractionmanager.h"
#include "kcversionchecker.h"
#include "kcwirehub.h"
#include "wirehubconstants.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// An upper limit rather than a delay: the polling macros return as soon as their condition holds,
// so only a failing run waits this long.
constexpr int AnswerTimeoutMs = 10000;
// After an answer, how long to watch for a second one that must not come.
constexpr int SecondAnswerWatchMs = 300;
// A lower reply cap than the default keeps the oversized replies quick to send.
constexpr qint64 TestMaxReplyBytes = 1024 * 1024;

// Collects every log line while installed, passing them on to the previous handler.
class LogCapture
{
public:
    LogCapture()
    {
        // Held across the installation as well, so a message from another thread waits in
        // handler() until s_previous is set and cannot be dropped by the clear.
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Puts the earlier handler back. Only one instance may live at a time, because the state is
    // static: a second one would store handler() as its own predecessor and recurse on the first
    // message.
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QString text() const
    {
        QMutexLocker locker(&s_mutex);
        return s_lines.join(QLatin1Char('\n'));
    }

private:
    // Qt takes a plain function pointer here, so the handler must be static, and so must the data
    // it writes to.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            // The lock covers only the append. The previous handler runs after it is released, so
            // slow output there does not block other logging threads or text().
            QMutexLocker locker(&s_mutex);
            s_lines << message;
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A loopback HTTP peer with one fixed behaviour, for answers the back-end stand-in never gives.
class CannedHttpServer : public QTcpServer
{
public:
    // An empty response: accept, read, never answer.
    explicit CannedHttpServer(const QByteArray& response)
        : m_response(response)
    {
        // Port 0 lets the system pick a free port, which baseUrl() then reads back through
        // serverPort(), so parallel runs do not collide.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains the whole queue, so connections that became pending together are all given a
            // read handler.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver the request in pieces, so the bytes are gathered until the
                    // blank line that ends the headers. The buffer belongs to the server, not the
                    // socket, which suits one request per server object.
                    m_received += socket->readAll();
                    if (!m_response.isEmpty() && m_received.contains("\r\n\r\n")) {
                        socket->write(m_response);
                        // Closes only after the pending bytes are written, so the reply just
                        // queued still goes out in full.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    QByteArray m_response;
    QByteArray m_received;
};

// A loopback HTTP peer that streams one large JSON answer as fast as the client takes it, and
// notes whether the client hung up before the last byte.
class StreamingHttpServer : public QTcpServer
{
public:
    // The sizes are fixed up front, and nothing is sent until a request has arrived. From then on
    // the socket's own progress drives the transfer: bytesWritten calls feed(), which queues more
    // and so causes the next bytesWritten.
    StreamingHttpServer(qint64 bodySize, bool chunked)
        : m_bodySize(bodySize)
        , m_chunked(chunked)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Only the first connection is served. Others are aborted, so the byte count and
                // the flags describe a single transfer.
                if (m_socket) {
                    socket->abort();
                    continue;
                }
                m_socket = socket;
                connect(socket, &QTcpSocket::readyRead, this, &StreamingHttpServer::readRequest);
                connect(socket, &QTcpSocket::bytesWritten, this, &StreamingHttpServer::feed);
                // m_finished decides whether a disconnect counts as early. The same test is
                // attached to errorOccurred, since a client that hangs up may show up as an error,
                // and the two handlers give the same result in either order.
                connect(socket, &QTcpSocket::disconnected, this, [this] { m_hungUpEarly = !m_finished; });
                connect(socket, &QTcpSocket::errorOccurred, this, [this] { m_hungUpEarly = !m_finished; });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // Counts body bytes handed to the socket, without chunk framing. Some of them may still sit in
    // buffers, so this is an upper bound on what the client has received.
    qint64 bodyBytesQueued() const { return m_queued; }
    bool finished() const { return m_finished; }
    bool hungUpEarly() const { return m_hungUpEarly; }

    // {"success": true, "errCode": 0, "message": "", "data": "xx...x"} of exactly size bytes.
    static QByteArray prefix() { return R"({"success":true,"errCode":0,"message":"","data":")"; }
    static QByteArray suffix() { return R"("})"; }

private:
    // Size of one write. Together with the limit below it keeps the server's own memory small even
    // for a 64 MiB body.
    static constexpr qint64 PieceBytes = 64 * 1024;
    // Refilling stops once this much is waiting in the socket. The check comes before each write,
    // so the queue can pass the limit by at most one piece. Without it the whole body would be
    // queued at once, and bodyBytesQueued() would say nothing about when the client hung up.
    static constexpr qint64 QueuedBytes = 256 * 1024;

    void readRequest()
    {
        m_request += m_socket->readAll();
        // Returns until the blank line after the headers has arrived, and ignores anything
        // received once the answer has begun, so the response head is written once.
        if (m_started || !m_request.contains("\r\n\r\n"))
            return;
        m_started = true;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        // With a Content-Length the client can judge the size from the headers. A chunked reply
        // does not announce it, so the client has to count bytes as they come in.
        head += m_chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                          : "Content-Length: " + QByteArray::number(m_bodySize) + "\r\n";
        m_socket->write(head + "\r\n");
        feed();
    }

    // Builds only the window from at to at + size, so the full body never exists in memory. With a
    // body of 1048575 bytes the last piece starts at 983040 and is 65535 long. The suffix then
    // starts at 1048573 and lands at indexes 65533 and 65534.
    QByteArray bodyPiece(qint64 at, qint64 size) const
    {
        QByteArray piece(int(size), 'x');
        const QByteArray head = prefix();
        // Offsets are absolute positions in the body, so the prefix is copied only into pieces
        // that overlap its first bytes, and later pieces skip this loop.
        for (qint64 i = at; i < qMin<qint64>(at + size, head.size()); ++i)
            piece[int(i - at)] = head.at(int(i));
        const qint64 tailStart = m_bodySize - suffix().size();
        // Starting at the larger offset handles a suffix that is split between two pieces: each
        // piece writes just the part that falls inside it.
        for (qint64 i = qMax(at, tailStart); i < at + size; ++i)
            piece[int(i - at)] = suffix().at(int(i - tailStart));
        return piece;
    }

    void feed()
    {
        // bytesWritten can still fire while the socket is closing, when the state is no longer
        // ConnectedState, and nothing more may be written then.
        if (!m_started || m_hungUpEarly || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        while (m_queued < m_bodySize && m_socket->bytesToWrite() < QueuedBytes) {
            // The last piece is cut to what remains, so exactly m_bodySize bytes are sent and the
            // announced Content-Length holds.
            const qint64 size = qMin(PieceBytes, m_bodySize - m_queued);
            const QByteArray piece = bodyPiece(m_queued, size);
            if (m_chunked)
                m_socket->write(QByteArray::number(size, 16) + "\r\n" + piece + "\r\n");
            else
                m_socket->write(piece);
            m_queued += size;
        }
        // Reached on several calls after the last piece, so m_endQueued makes sure the zero-length
        // chunk that ends a chunked body is written once.
        if (m_queued == m_bodySize && !m_endQueued) {
            m_endQueued = true;
            if (m_chunked)
                m_socket->write("0\r\n\r\n");
        }
        // Done only when the socket has passed everything to the system. If bytes are still
        // waiting, the next bytesWritten brings control back here.
        if (m_endQueued && m_socket->bytesToWrite() == 0) {
            // Must be set before the disconnect, because the disconnected handler reads it to tell
            // a normal end from an early hang-up.
            m_finished = true;
            m_socket->disconnectFromHost();
        }
    }

    qint64 m_bodySize;
    bool m_chunked;
    // Owned by the server object, as nextPendingConnection() returns a child of it. It is null
    // until the first client connects.
    QTcpSocket* m_socket = nullptr;
    QByteArray m_request;
    bool m_started = false;
    qint64 m_queued = 0;
    bool m_endQueued = false;
    bool m_finished = false;
    bool m_hungUpEarly = false;
};

// Builds a complete reply whose Content-Length is taken from the body, for example 4 for "oops",
// so a client can tell that it has everything.
QByteArray cannedResponse(const QByteArray& status, const QByteArray& type, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A caller of the shared requester as the screens are: connected by signature, acting on its mark only.
class MarkedCaller : public QObject
{
    Q_OBJECT
public:
    MarkedCaller(const QString& mark, QObject* requester)
        : m_mark(mark)
    {
        // Signatures given as strings are matched at run time, so a wrong one would fail with a
        // warning instead of a compile error. The default connection type queues the call if the
        // signal is emitted outside this object's thread.
        connect(requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
                SLOT(sltRequestReturn(QString, QJsonObject, QString)));
    }
    int answers = 0;
    QJsonObject reply;
    bool onGuiThread = true;

public slots:
    // Every caller connected to the same requester receives every answer, so the mark is the only
    // way to pick out one's own.
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
    {
        Q_UNUSED(requestUrl)
        if (mark != m_mark)
            return;
        ++answers;
        reply = jsonObj;
        // Once false it stays false, so a single delivery on another thread is remembered even if
        // later ones arrive correctly.
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

private:
    QString m_mark;
};

// Appends whole patterns and cuts to size, which counts UTF-16 units. The pattern has 15 of them,
// so 40000 takes 2667 repeats (40005) and loses the last five. Escaping makes the text longer
// still on the wire.
QString longText(int size)
{
    // Reserved and non-ASCII characters, so that every escape is exercised.
    const QString pattern = QStringLiteral("a+b&c=d %/?#é中;");
    QString text;
    while (text.size() < size)
        text += pattern;
    return text.left(size);
}

// The demo data with a newer version on offer.
QString writeDataWithLatestVersion(const QString& folder, const QString& version)
{
    // An empty return means that one of the two files could not be opened.
    QFile demo(KcClassroomServices::demoDataFile());
    if (!demo.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject data = QJsonDocument::fromJson(demo.readAll()).object();
    // Replaces the value if the key already exists, and leaves the rest of the demo data as it
    // was.
    data.insert("latestVersion", version);
    const QString path = folder + "/newer-data.json";
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // The destructor of out flushes and closes the file on return, so the caller gets a path to
    // complete contents.
    out.write(QJsonDocument(data).toJson());
    return path;
}

} // namespace

// Qt Test runs these slots in the order they are declared and pairs each test with the _data
// function of the same name, which supplies its rows. The back end is shared, so its list of
// requests grows from test to test, and tests that read it must allow for earlier entries.
class tst_Wirehub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void centre_isOneObjectWithTheSignals();
    void requester_carriesReplyAndMark_data();
    void requester_carriesReplyAndMark();
    void requester_emptyHostMeansHostAddress();
    void requester_sharedCallersSeeTheirOwnMarks();
    void requester_failureAnswersOnce_data();
    void requester_failureAnswersOnce();
    void requester_neverLogsSecrets();
    void requester_oversizedReplyIsCutOff_data();
    void requester_oversizedReplyIsCutOff();
    void requester_replyCapIsASetting_data();
    void requester_replyCapIsASetting();
    void versionChecker_answersOnce_data();
    void versionChecker_answersOnce();
    void versionChecker_pendingChecksEachAnswerOnce();
    void versionChecker_startsTheUpdater();
    void loginManager_valuesPersistOwnerOnly();
    void userActions_reachTheBackEnd();
    void monitor_followsTheBackEnd();

private:
    QJsonObject lastRequestTo(const QString& path) const;

    // Declared before the services, so it is constructed first and destroyed last.
    KcTestRoots m_roots;
    KcClassroomServices m_services;
};

void tst_Wirehub::initTestCase()
{
    // A failure in initTestCase() keeps the tests from running at all, so none of them has to
    // check the roots or the back end again.
    QVERIFY(m_roots.isValid());
    // Turns on debug output for the category, so that the tests which search the log for private
    // values also see the most detailed messages.
    QLoggingCategory::setFilterRules(QStringLiteral("kc.wirehub.debug=true"));
    QVERIFY2(m_services.start(), qPrintable(m_services.errorString()));
}

void tst_Wirehub::init()
{
    // Runs before each test function and each data row, which undoes whatever an earlier one did
    // to the address, such as pointing it at a dead port.
    QCoreApplication::instance()->setProperty("HostAddress", m_services.baseUrl());
    QCoreApplication::instance()->setProperty("version", "1.0.0");
    QCoreApplication::instance()->setProperty("ProjectName", "VaronClass");
}

QJsonObject tst_Wirehub::lastRequestTo(const QString& path) const
{
    // Kept in a local list because the reverse iterators must refer to one living container.
    const QList<QJsonObject> requests = m_services.receivedRequests();
    // Searches from the newest entry, since earlier tests have sent requests to the same path. If
    // there is none, the caller gets an empty object and its comparisons fail.
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->value("path").toString() == path)
            return *it;
    }
    return QJsonObject();
}

void tst_Wirehub::centre_isOneObjectWithTheSignals()
{
    // The first call creates the hub with this test object as its parent. The later call with
    // nullptr must return the same object and leave that parent alone, which is why the parent is
    // compared after it.
    IKcNetWorkManager* centre = KcWirehub::getInst(this);
    QVERIFY(centre);
    QCOMPARE(KcWirehub::getInst(nullptr), centre);
    QCOMPARE(centre->getObject()->parent(), static_cast<QObject*>(this));

    // Callers connect by signature: each signal must exist with exactly these argument types.
    const QList<QPair<QObject*, const char*>> signatures = {
        {centre->getNetWorkStateMonitor()->getObject(), "sglNetWorkState(bool)"},
        {centre->getHttpRequester()->getObject(), "sglHttpRequestFinish(QString,QJsonObject,QString)"},
        {centre->getLoginManager()->getObject(), "sglLoginStateChanged(LoginState)"},
        {centre->getLoginManager()->getObject(), "sglLoginWindowState(bool)"},
        {centre->getVersionChecker()->getObject(), "signalError(ErrorInfo)"},
        {centre->getVersionChecker()->getObject(), "sigAllVersionCheckResult(QJsonObject)"},
    };
    // indexOfSignal() needs the normalised form, without spaces or const references, and returns
    // -1 if no signal matches.
    for (const auto& signature : signatures)
        QVERIFY2(signature.first->metaObject()->indexOfSignal(signature.second) >= 0, signature.second);
    QVERIFY(centre->getUserActionManager());

    // Queued connections need the value types registered.
    QVERIFY(QMetaType::type("LoginState") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("ErrorInfo") != QMetaType::UnknownType);
    QSignalSpy states(centre->getLoginManager()->getObject(), SIGNAL(sglLoginStateChanged(LoginState)));
    // A queued call stores a copy of the argument until the event loop delivers it, which works
    // only for a registered type. The wait below runs that loop.
    QMetaObject::invokeMethod(centre->getLoginManager()->getObject(), "sglLoginStateChanged", Qt::QueuedConnection,
                              Q_ARG(LoginState, LoginStateSignedInElsewhere));
    QVERIFY(states.wait(AnswerTimeoutMs));
    QCOMPARE(states.first().first().value<LoginState>(), LoginStateSignedInElsewhere);

    // The cast is unchecked and relies on getObject() returning the KcNetWorkManager itself. It is
    // needed to read the language back from the concrete class.
    auto* manager = static_cast<KcNetWorkManager*>(centre->getObject());
    QCOMPARE(manager->language(), QStringLiteral("zh_CN"));
    centre->setLanguage("en_US");
    QCOMPARE(manager->language(), QStringLiteral("en_US"));
}

void tst_Wirehub::requester_carriesReplyAndMark_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("errCode");

    const QVariantMap known{{"uid", "200101"}};
    QTest::newRow("GET known user") << false << "api/user/userinfo" << known << true << 0;
    QTest::newRow("POST known user") << true << "api/user/userinfo" << known << true << 0;
    // The slash must not be doubled in the URL, yet the mark has to come back with it, exactly as
    // the caller wrote it.
    QTest::newRow("api with leading slash") << false << "/api/user/userinfo" << known << true << 0;
    QTest::newRow("GET unknown user") << false << "api/user/userinfo" << QVariantMap{{"uid", "999"}} << false << 1;
    // Each character would change the query if sent raw: + may be read as a space, & and = split
    // parameters, %41 decodes to A, and # cuts off the rest.
    QTest::newRow("GET reserved characters")
            << false << "api/user/userinfo" << QVariantMap{{"uid", "200101"}, {"note", "a+b&c=d %41 é?#/"}} << true << 0;
    QTest::newRow("POST reserved characters")
            << true << "api/user/userinfo" << QVariantMap{{"uid", "200101"}, {"note", "a+b&c=d %41 é?#/"}} << true << 0;
    // Puts the 40000 characters, longer once escaped, into the request line, while the POST row
    // below carries the same text in the body.
    QTest::newRow("GET 40 kB query")
            << false << "api/user/userinfo" << QVariantMap{{"uid", "200101"}, {"note", longText(40000)}} << true << 0;
    QTest::newRow("POST 40 kB form")
            << true << "api/user/userinfo" << QVariantMap{{"uid", "200101"}, {"note", longText(40000)}} << true << 0;
}

void tst_Wirehub::requester_carriesReplyAndMark()
{
    QFETCH(bool, post);
    QFETCH(QString, api);
    QFETCH(QVariantMap, params);
    QFETCH(bool, success);
    QFETCH(int, errCode);

    // The requester takes plain string maps. The row keeps a QVariantMap so that it can be
    // compared directly with the JSON the back end recorded.
    QMap<QString, QString> sent;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        sent.insert(it.key(), it.value().toString());

    KcHttpRequester requester;
    QSignalSpy answers(&requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // sendRequest() posts a form and sendRequestEx() sends a GET. The method the back end recorded
    // is compared with this choice at the end.
    if (post)
        requester.sendRequest(sent, api, m_services.baseUrl(), 0);
    else
        requester.sendRequestEx(sent, api, m_services.baseUrl(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, AnswerTimeoutMs);

    const QList<QVariant> answer = answers.first();
    QCOMPARE(answer.at(0).toString(), api);
    const QJsonObject reply = answer.at(1).toJsonObject();
    QCOMPARE(reply.value("success").toBool(), success);
    QCOMPARE(reply.value("errCode").toInt(), errCode);
    if (success) {
        QCOMPARE(reply.value("data").toObject().value("defaultClassRoomName").toString(),
                 QStringLiteral("Speaker Classroom 1"));
    } else {
        // On failure the reply names the uid that was refused, which shows that the answer belongs
        // to this request.
        QCOMPARE(reply.value("erruid").toString(), params.value("uid").toString());
    }
    // Only the start is compared, because a GET adds its query to the reported URL.
    QVERIFY(answer.at(2).toString().startsWith(m_services.baseUrl() + "/api/user/userinfo"));

    // The back end received every parameter exactly as sent, by the expected method.
    const QJsonObject received = lastRequestTo("/api/user/userinfo");
    QCOMPARE(received.value("method").toString(), post ? QStringLiteral("POST") : QStringLiteral("GET"));
    // Comparing whole maps also catches extra or lost parameters, not just altered values.
    QCOMPARE(received.value("params").toObject().toVariantMap(), params);
}

void tst_Wirehub::requester_emptyHostMeansHostAddress()
{
    KcHttpRequester requester;
    QSignalSpy answers(&requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));

    // Host ends in a slash and the api does not begin with one. The exact URL expected below shows
    // that they are joined with a single slash.
    QCoreApplication::instance()->setProperty("HostAddress", m_services.baseUrl() + "/");
    requester.sendRequestEx({{"uid", "200102"}}, "api/user/userinfo", QString(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, AnswerTimeoutMs);
    QCOMPARE(answers.at(0).at(1).toJsonObject().value("data").toObject().value("defaultClassRoomName").toString(),
             QStringLiteral("Listener Classroom 2"));
    QCOMPARE(answers.at(0).at(2).toString(), m_services.baseUrl() + "/api/user/userinfo?uid=200102");

    // No address at all still answers, once, later.
    QCoreApplication::instance()->setProperty("HostAddress", QString());
    requester.sendRequest({}, "api/user/userinfo", QString(), 1);
    // Still one answer right after the call: the failure must arrive through the event loop, never
    // from inside sendRequest(), so a caller is not re-entered before it returns.
    QCOMPARE(answers.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, AnswerTimeoutMs);
    const QJsonObject reply = answers.at(1).at(1).toJsonObject();
    QCOMPARE(reply.value("success").toBool(), false);
    QCOMPARE(reply.value("errCode").toInt(), WirehubConstants::ErrCodeNoAddress);
    QVERIFY(!reply.value("message").toString().isEmpty());
}

void tst_Wirehub::requester_sharedCallersSeeTheirOwnMarks()
{
    KcHttpRequester requester;
    // The first two differ only in the leading slash, so each caller sees exactly one answer only
    // if marks are passed back unchanged. The checks at the end pick callers by their index in
    // this list.
    const QStringList marks = {"api/user/userinfo", "/api/user/userinfo", "api/version/check", "api/no/such"};
    QList<MarkedCaller*> callers;
    // Connected before any thread starts, so no answer can be emitted without its receiver.
    for (const QString& mark : marks)
        callers << new MarkedCaller(mark, &requester);

    // Sent from several threads at once, as engine callbacks may do; answered on the GUI thread.
    QList<QThread*> threads;
    for (const QString& mark : marks) {
        // The mark is captured by copy because the loop variable goes away, while the requester is
        // captured by reference because it outlives the threads joined below.
        threads << QThread::create([&requester, mark, this] {
            requester.sendRequestEx({{"uid", "200101"}}, mark, m_services.baseUrl(), 0);
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // Joins before deleting, as a running QThread must not be destroyed. wait() does not
        // process events, so the sending call has to return without help from the GUI thread.
        // Answers are delivered in the polling loop that follows.
        QVERIFY(thread->wait(AnswerTimeoutMs));
        delete thread;
    }

    for (MarkedCaller* caller : callers)
        QTRY_COMPARE_WITH_TIMEOUT(caller->answers, 1, AnswerTimeoutMs);
    QTest::qWait(SecondAnswerWatchMs);
    for (MarkedCaller* caller : callers) {
        QCOMPARE(caller->answers, 1);
        QVERIFY(caller->onGuiThread);
    }
    QCOMPARE(callers.at(0)->reply.value("success").toBool(), true);
    // The back end sends this flag as the text "false", not as a JSON boolean, so toString() is
    // the right accessor.
    QCOMPARE(callers.at(2)->reply.value("data").toObject().value("needUpdate").toString(), QStringLiteral("false"));
    QCOMPARE(callers.at(3)->reply.value("errCode").toInt(), 404);
    qDeleteAll(callers);
}

void tst_Wirehub::requester_failureAnswersOnce_data()
{
    // Rows for the canned server carry the full reply bytes. The expected code is the HTTP status
    // if the server reported an error, and a WirehubConstants value if there was no usable reply.
    QTest::addColumn<QByteArray>("canned"); // empty: see "target"
    QTest::addColumn<QString>("target");    // "services", "refused" or "canned"
    QTest::addColumn<QString>("api");
    QTest::addColumn<int>("errCode");

    QTest::newRow("refused") << QByteArray() << "refused" << "api/user/userinfo" << WirehubConstants::ErrCodeNetwork;
    QTest::newRow("404 with JSON") << QByteArray() << "services" << "api/no/such" << 404;
    QTest::newRow("HTTP error without JSON")
            << cannedResponse("500 Internal Server Error", "text/plain", "oops") << "canned" << "api/x" << 500;
    QTest::newRow("404 HTML") << cannedResponse("404 Not Found", "text/html", "<html>gone</html>") << "canned"
                              << "api/x" << 404;
    QTest::newRow("200 not JSON") << cannedResponse("200 OK", "text/html", "<html>hello</html>") << "canned"
                                  << "api/x" << WirehubConstants::ErrCodeNotJson;
    // Valid JSON, but not an object, so it has to be treated like a body that cannot be parsed.
    QTest::newRow("200 JSON array") << cannedResponse("200 OK", "application/json", "[1,2]") << "canned" << "api/x"
                                    << WirehubConstants::ErrCodeNotJson;
    // The target is the canned server with an empty response, which accepts the connection and
    // stays silent until the transfer timeout ends the request.
    QTest::newRow("no answer") << QByteArray() << "canned" << "api/x" << WirehubConstants::ErrCodeTimeout;
}

void tst_Wirehub::requester_failureAnswersOnce()
{
    QFETCH(QByteArray, canned);
    QFETCH(QString, target);
    QFETCH(QString, api);
    QFETCH(int, errCode);

    CannedHttpServer server(canned);
    QString host = m_services.baseUrl();
    if (target == "refused") {
        // Asks for a port that is currently free, so nothing listens on it and the connection is
        // refused at once.
        const quint16 port = kcFreeLoopbackPort();
        QVERIFY(port != 0);
        host = QStringLiteral("http://127.0.0.1:%1").arg(port);
    } else if (target == "canned") {
        QVERIFY(server.isListening());
        host = server.baseUrl();
    }

    KcHttpRequester requester;
    // Keeps the silent-server row short and well inside the 10000 ms limit for waiting.
    requester.setTransferTimeout(500);
    QSignalSpy answers(&requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    requester.sendRequestEx({{"uid", "200101"}}, api, host, 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, AnswerTimeoutMs);
    QTest::qWait(SecondAnswerWatchMs);
    QCOMPARE(answers.count(), 1);

    QCOMPARE(answers.first().at(0).toString(), api);
    const QJsonObject reply = answers.first().at(1).toJsonObject();
    QCOMPARE(reply.value("success").toBool(), false);
    QVERIFY(!reply.value("message").toString().isEmpty());
    QVERIFY(reply.contains("data"));
    // A key that is absent would read as undefined, for which isNull() is false, so this requires
    // an explicit null.
    QVERIFY(reply.value("data").isNull());
    QCOMPARE(reply.value("errCode").toInt(), errCode);
}

void tst_Wirehub::requester_neverLogsSecrets()
{
    // Unusual values, so that finding one in the log can only mean that the parameter was printed.
    const QMap<QString, QString> secrets{
        {"sign", "SIGN-9f8e7d"}, {"password", "PASS-4c3b2a"}, {"imsign", "IMSIGN-0a1b2c"}, {"e_code", "731942"}};
    KcHttpRequester requester;
    QSignalSpy answers(&requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    {
        LogCapture logs;
        requester.sendRequestEx(secrets, "api/user/userinfo", m_services.baseUrl(), 0);
        requester.sendRequest(secrets, "api/user/userinfo", m_services.baseUrl(), 0);
        // This one fails to connect, so the check also covers error messages, which could quote
        // the URL together with its query.
        requester.sendRequestEx(secrets, "api/user/userinfo", QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort()), 0);
        // All three answers must arrive while the capture is alive, otherwise lines logged on
        // completion would escape the search.
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 3, AnswerTimeoutMs);
        const QString logged = logs.text();
        // Guards against an empty success: without any logged request the search for the values
        // would prove nothing.
        QVERIFY2(logged.contains("api/user/userinfo"), "the requests were not logged at all");
        for (const QString& value : secrets)
            QVERIFY2(!logged.contains(value), qPrintable("logged a secret: " + value));
    }
}

void tst_Wirehub::requester_oversizedReplyIsCutOff_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<qint64>("bodySize");
    QTest::addColumn<bool>("tooLarge");

    // 64 times the cap is 67108864 bytes, far more than socket buffers are expected to hide, so an
    // early hang-up can be told from a full transfer.
    QTest::newRow("Content-Length over the cap") << false << 64 * TestMaxReplyBytes << true;
    QTest::newRow("chunked past the cap") << true << 64 * TestMaxReplyBytes << true;
    // One byte below the cap, 1048575, must pass untouched, which shows that the limit does not
    // cut replies that fit.
    QTest::newRow("just under the cap") << false << TestMaxReplyBytes - 1 << false;
}

void tst_Wirehub::requester_oversizedReplyIsCutOff()
{
    QFETCH(bool, chunked);
    QFETCH(qint64, bodySize);
    QFETCH(bool, tooLarge);

    StreamingHttpServer server(bodySize, chunked);
    QVERIFY(server.isListening());
    KcHttpRequester requester;
    // Read before the override, so the default is checked on a requester that was never
    // configured.
    QCOMPARE(requester.maxReplyBytes(), WirehubConstants::DefaultMaxReplyBytes);
    requester.setMaxReplyBytes(TestMaxReplyBytes);
    QSignalSpy answers(&requester, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    requester.sendRequestEx({}, "api/large", server.baseUrl(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, AnswerTimeoutMs);
    QTest::qWait(SecondAnswerWatchMs);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).toString(), QStringLiteral("api/large"));
    const QJsonObject reply = answers.first().at(1).toJsonObject();

    if (!tooLarge) {
        QCOMPARE(reply.value("success").toBool(), true);
        // The JSON frame takes 49 bytes in front and 2 behind, so a body of 1048575 leaves 1048524
        // characters of data.
        QCOMPARE(reply.value("data").toString().size(),
                 int(bodySize - StreamingHttpServer::prefix().size() - StreamingHttpServer::suffix().size()));
        // Client and server share one event loop, so the answer may be handled before the server
        // has noticed that its last bytes went out.
        QTRY_VERIFY_WITH_TIMEOUT(server.finished(), AnswerTimeoutMs);
        QVERIFY(!server.hungUpEarly());
        return;
    }
    QCOMPARE(reply.value("success").toBool(), false);
    QCOMPARE(reply.value("errCode").toInt(), WirehubConstants::ErrCodeTooLarge);
    QVERIFY(reply.value("data").isNull());
    QVERIFY(!reply.value("message").toString().isEmpty());
    // Cut off while it arrived, so memory stayed bounded: the server saw the client hang up long
    // before its last byte (what it queued beyond the cap sat in socket buffers).
    QTRY_VERIFY_WITH_TIMEOUT(server.hungUpEarly(), AnswerTimeoutMs);
    // Half is 33554432 bytes. That leaves ample room for the 1 MiB cap, the server's own queue and
    // the system's socket buffers, and would still catch a client that reads on to the end.
    QVERIFY2(server.bodyBytesQueued() < bodySize / 2, qPrintable(QString::number(server.bodyBytesQueued())));
}

void tst_Wirehub::requester_replyCapIsASetting_data()
{
    QTest::addColumn<QVariant>("setting"); // httpMaxReplyBytes as version.ini gives it
    QTest::addColumn<qint64>("cap");

    // An invalid QVariant stands for a property that was never set.
    QTest::newRow("not set") << QVariant() << WirehubConstants::DefaultMaxReplyBytes;
    QTest::newRow("2048") << QVariant("2048") << qint64(2048);
    // A unit suffix is not understood, so the whole value is rejected instead of being read as 16.
    QTest::newRow("not a number") << QVariant("16M") << WirehubConstants::DefaultMaxReplyBytes;
    // Zero falls back to the default and means neither unlimited nor nothing allowed.
    QTest::newRow("zero") << QVariant("0") << WirehubConstants::DefaultMaxReplyBytes;
    // This is 8 GiB, beyond 32 bits, so it must be parsed as a 64-bit number and then lowered to
    // the limit.
    QTest::newRow("above the limit") << QVariant("8589934592") << WirehubConstants::MaxReplyBytesLimit;
}

void tst_Wirehub::requester_replyCapIsASetting()
{
    QFETCH(QVariant, setting);
    QFETCH(qint64, cap);
    QCoreApplication::instance()->setProperty(WirehubConstants::MaxReplyBytesProperty, setting);
    // Built while the property is set, because the cap is taken at construction and later changes
    // do not reach this object.
    const KcHttpRequester requester;
    // Cleared before the comparison, since a failing QCOMPARE returns at once and would leave the
    // setting behind for later tests.
    QCoreApplication::instance()->setProperty(WirehubConstants::MaxReplyBytesProperty, QVariant());
    QCOMPARE(requester.maxReplyBytes(), cap);
}

void tst_Wirehub::versionChecker_answersOnce_data()
{
    QTest::addColumn<QString>("target"); // "demo", "newer", "dead" or "html"
    QTest::addColumn<QString>("needUpdate");
    // Zero means that a result is expected. Any other value is the code that signalError must
    // carry.
    QTest::addColumn<int>("errorCode");

    QTest::newRow("up to date") << "demo" << "false" << 0;
    QTest::newRow("newer version offered") << "newer" << "true" << 0;
    QTest::newRow("back end unreachable") << "dead" << QString() << int(WirehubErrors::NetworkError);
    QTest::newRow("answer not JSON") << "html" << QString() << int(WirehubErrors::BadReply);
}

void tst_Wirehub::versionChecker_answersOnce()
{
    QFETCH(QString, target);
    QFETCH(QString, needUpdate);
    QFETCH(int, errorCode);

    // Declared before the extra back end, so the folder with its data file is removed only after
    // that back end is gone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Stays null except in the "newer" row, and the last part of the test uses that to decide
    // whose requests to read.
    std::unique_ptr<KcClassroomServices> newer;
    CannedHttpServer html(cannedResponse("200 OK", "text/html", "<html>portal</html>"));
    if (target == "newer") {
        newer = std::make_unique<KcClassroomServices>(writeDataWithLatestVersion(folder.path(), "1.2.0"));
        QVERIFY2(newer->start(), qPrintable(newer->errorString()));
        QCoreApplication::instance()->setProperty("HostAddress", newer->baseUrl());
    } else if (target == "dead") {
        QCoreApplication::instance()->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort()));
    } else if (target == "html") {
        QCoreApplication::instance()->setProperty("HostAddress", html.baseUrl());
    }

    KcVersionChecker checker;
    QSignalSpy results(&checker, SIGNAL(sigAllVersionCheckResult(QJsonObject)));
    QSignalSpy errors(&checker, SIGNAL(signalError(ErrorInfo)));
    const QJsonObject request{{"versionInfoFilePath", "/opt/varon/version.ini"},
                              {"openAfterInstall", "/opt/varon/VaronClass"}};
    checker.checkVersion(request);
    // Both signals are added up, so either outcome ends the wait and a check that reports a result
    // as well as an error is caught below.
    QTRY_COMPARE_WITH_TIMEOUT(results.count() + errors.count(), 1, AnswerTimeoutMs);
    QTest::qWait(SecondAnswerWatchMs);
    QCOMPARE(results.count() + errors.count(), 1);

    if (errorCode != 0) {
        QCOMPARE(errors.count(), 1);
        const ErrorInfo info = errors.first().first().value<ErrorInfo>();
        QCOMPARE(info.errorCode, errorCode);
        QVERIFY(!info.errorMsg.isEmpty());
        return;
    }
    QCOMPARE(results.count(), 1);
    // A missing array or entry turns into an empty object here, so the comparisons below fail
    // cleanly instead of crashing.
    const QJsonObject entry = results.first().first().toJsonObject().value("checkResults").toArray().at(0).toObject();
    QCOMPARE(entry.value("needUpdate").toString(), needUpdate);
    QCOMPARE(entry.value("versionInfoFilePath").toString(), request.value("versionInfoFilePath").toString());
    QCOMPARE(entry.value("openAfterInstall").toString(), request.value("openAfterInstall").toString());

    // Both branches are lvalues of the same type, so this binds to the chosen object without
    // copying it.
    const KcClassroomServices& services = newer ? *newer : m_services;
    const QList<QJsonObject> received = services.receivedRequests();
    QVERIFY(!received.isEmpty());
    const QJsonObject params = received.last().value("params").toObject();
    QCOMPARE(received.last().value("path").toString(), QStringLiteral("/api/version/check"));
    // Neither value was passed to checkVersion(): they come from the application properties that
    // init() sets.
    QCOMPARE(params.value("version").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(params.value("project").toString(), QStringLiteral("VaronClass"));
}

void tst_Wirehub::versionChecker_pendingChecksEachAnswerOnce()
{
    KcVersionChecker checker;
    QSignalSpy results(&checker, SIGNAL(sigAllVersionCheckResult(QJsonObject)));
    QSignalSpy errors(&checker, SIGNAL(signalError(ErrorInfo)));
    checker.checkVersion({{"versionInfoFilePath", "a"}, {"openAfterInstall", "a"}});
    // No events are processed between the two calls, so the first check is still pending when this
    // one starts.
    checker.checkVersion({{"versionInfoFilePath", "b"}, {"openAfterInstall", "b"}});
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, AnswerTimeoutMs);
    QTest::qWait(SecondAnswerWatchMs);
    QCOMPARE(results.count(), 2);
    QCOMPARE(errors.count(), 0);
    QStringList answered;
    for (const QList<QVariant>& result : results)
        answered << result.first().toJsonObject().value("checkResults").toArray().at(0).toObject().value("versionInfoFilePath").toString();
    // The two answers may arrive in either order, so only the set of paths is compared. Getting
    // both a and b shows that each answer kept the paths of its own request.
    answered.sort();
    QCOMPARE(answered, QStringList({"a", "b"}));
}

void tst_Wirehub::versionChecker_startsTheUpdater()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KcVersionChecker checker;
    checker.setUpdaterDir(folder.path());
    // Has the shape that the version check reports. The second path contains a shell separator on
    // purpose, to see whether it is passed on as plain text.
    const QJsonObject result{{"checkResults", QJsonArray{QJsonObject{
            {"needUpdate", "true"}, {"versionInfoFilePath", "/opt/varon/version.ini"},
            {"openAfterInstall", "/opt/varon/VaronClass; touch injected"}}}}};

    // Missing updater: a warning, nothing started.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updater not found"));
    // The expected warning has to be announced before this call, and Qt Test fails the test if it
    // never appears.
    checker.startUpdate(result);

    // A stand-in updater that writes down its arguments, one a line.
    const QString updater = folder.filePath("VaroSoftwareUpdate");
    QFile script(updater);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The arguments go to a temporary file that is then renamed, so args.txt appears only when
    // complete and the polling below cannot read half of it.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                 "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    // Flushes the script, and Linux would refuse to run a file that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    checker.startUpdate(result);
    const QString argsFile = folder.filePath("args.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), AnswerTimeoutMs);
    QFile args(argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    // With one argument a line, a count of six also requires that the JSON was passed in compact
    // form, since an indented document would spread over several lines. The values compared below
    // are at indexes 1, 3 and 5.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("--version-info"));
    QCOMPARE(lines.at(1), QStringLiteral("/opt/varon/version.ini"));
    // Arriving whole, with the semicolon in place, shows that it was handed over as a single
    // argument and not split by a shell.
    QCOMPARE(lines.at(3), QStringLiteral("/opt/varon/VaronClass; touch injected"));
    QCOMPARE(QJsonDocument::fromJson(lines.at(5).toUtf8()).object(), result);
    QVERIFY(!QFile::exists(folder.filePath("injected")));
}

void tst_Wirehub::loginManager_valuesPersistOwnerOnly()
{
    const QString path = KcLoginManager::settingsFilePath();
    // Stops the test before it writes anything if the path lies outside the test's own data root,
    // so a user's real settings are not touched.
    QVERIFY2(path.startsWith(m_roots.dataRoot()), qPrintable(path));
    {
        LogCapture logs;
        KcLoginManager first;
        // A key that was never stored reads as an empty string.
        QCOMPARE(first.getValue("uid"), QString());
        first.setValue("uid", "200101");
        first.setValue("mobile", "13800000101");
        first.setValue("imsign", "IMSIGN-77aa55");
        QVERIFY(!logs.text().contains("IMSIGN-77aa55"));
        QVERIFY(!logs.text().contains("200101"));
    }

    // A separate object, created after the first is gone, so its values must come from the file.
    KcLoginManager second;
    QCOMPARE(second.getValue("uid"), QStringLiteral("200101"));
    QCOMPARE(second.getValue("imsign"), QStringLiteral("IMSIGN-77aa55"));
    // Only the mobile number appears here. The uid and imsign values, though stored, are left out
    // of the user info.
    QCOMPARE(second.getUserInfo(), QJsonObject({{"mobile", "13800000101"}}));
    second.setValue("uid", "");
    // Read through a third object, which shows that the empty value reached the file and not just
    // the memory of the second one.
    QCOMPARE(KcLoginManager().getValue("uid"), QString());

    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo file(path);
    QVERIFY(file.isFile());
    // The owner's execute bit is excluded for the file as well. The folder check below leaves that
    // bit out, because a directory needs it to be entered.
    QCOMPARE(file.permissions() & (others | QFile::ExeOwner), QFile::Permissions());
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & others, QFile::Permissions());

    // The page description is kept, and a close by the program is not reported.
    QSignalSpy windowStates(&second, SIGNAL(sglLoginWindowState(bool)));
    second.showLoginWindow({{"appname", "VaronClass"}}, {}, 0);
    second.closeLoginWindow();
    QCOMPARE(second.pageInfo().value("appname").toString(), QStringLiteral("VaronClass"));
    QCOMPARE(windowStates.count(), 0);
}

void tst_Wirehub::userActions_reachTheBackEnd()
{
    KcUserActionManager sink;
    sink.sendUserAction("exit pressed", {{"type", "ID_SYSTEM_EXIT"}});
    // The overload without a name. Its report must lack the name key altogether, which the checks
    // below rely on to tell the two apart.
    sink.sendUserAction({{"type", "ID_OPEN_SETTINGS"}});
    // The count falls to zero once both reports have been answered, so the back end has recorded
    // them by then.
    QTRY_COMPARE_WITH_TIMEOUT(sink.pendingCount(), 0, AnswerTimeoutMs);

    QList<QJsonObject> reports;
    // Looks through everything the shared back end has recorded, so another test that reported
    // actions to it would upset the count of two.
    for (const QJsonObject& request : m_services.receivedRequests()) {
        if (request.value("path").toString() == "/api/useraction/report")
            reports << request;
    }
    // Both went out at once, so they may arrive in either order.
    QCOMPARE(reports.size(), 2);
    // Puts the named report first, so the checks below can use fixed positions.
    if (!reports.at(0).value("params").toObject().contains("name"))
        reports.swapItemsAt(0, 1);
    QCOMPARE(reports.at(0).value("method").toString(), QStringLiteral("POST"));
    const QJsonObject named = reports.at(0).value("params").toObject();
    QCOMPARE(named.value("name").toString(), QStringLiteral("exit pressed"));
    QCOMPARE(named.value("info").toObject().value("type").toString(), QStringLiteral("ID_SYSTEM_EXIT"));
    const QJsonObject unnamed = reports.at(1).value("params").toObject();
    QVERIFY(!unnamed.contains("name"));
    QCOMPARE(unnamed.value("info").toObject().value("type").toString(), QStringLiteral("ID_OPEN_SETTINGS"));

    // A report that cannot be delivered is logged and dropped.
    QCoreApplication::instance()->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort()));
    LogCapture logs;
    // The sink was created while the address was still good, so this also shows that the address
    // is looked up for each report and not kept from construction.
    sink.sendUserAction("lost", {});
    // A failed report has to leave the pending count too, otherwise it would never return to zero.
    QTRY_COMPARE_WITH_TIMEOUT(sink.pendingCount(), 0, AnswerTimeoutMs);
    QVERIFY(logs.text().contains("not reported"));
}

void tst_Wirehub::monitor_followsTheBackEnd()
{
    // A back end of its own, because this test stops it and the shared one must keep running.
    KcClassroomServices services;
    QVERIFY2(services.start(), qPrintable(services.errorString()));
    QCoreApplication::instance()->setProperty("HostAddress", services.baseUrl());

    KcNetWorkStateMonitor monitor;
    // Short enough that the 500 ms pauses below span several probes, which gives a repeated report
    // the chance to show up.
    monitor.setCheckInterval(100);
    monitor.setProbeTimeout(2000);
    // An unknown mode is refused with -1, and the spy is attached only afterwards, just before the
    // mode that is accepted.
    QCOMPARE(monitor.setCheckMode("icmp"), -1);
    QSignalSpy states(&monitor, SIGNAL(sglNetWorkState(bool)));
    QCOMPARE(monitor.setCheckMode("qtcpsocket"), 0);
    QCOMPARE(states.count(), 0); // the first report comes from the event loop
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, AnswerTimeoutMs);
    QCOMPARE(states.at(0).at(0).toBool(), true);

    // Steady state: probes go on, reports do not.
    QTest::qWait(500);
    QCOMPARE(states.count(), 1);

    QVERIFY(services.stop());
    // Only the change from reachable to unreachable is reported, so the second signal is the first
    // one that carries false.
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 2, AnswerTimeoutMs);
    QCOMPARE(states.at(1).at(0).toBool(), false);
    QTest::qWait(500);
    // Further failed probes during the pause must stay silent, just as the successful ones did.
    QCOMPARE(states.count(), 2);
}

// Supplies main() and the application object whose properties the tests set. The moc output is
// included after it because classes with Q_OBJECT are defined in this source file and not in a
// header.
QTEST_MAIN(tst_Wirehub)
#include "tst_wirehub.moc"
