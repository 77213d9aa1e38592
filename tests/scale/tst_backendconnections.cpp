#include "kcclassroomservices.h"

#include <QTcpSocket>
#include <QtTest>

// The back end under many classrooms: every classroom's relay keeps connections open between its
// requests. An idle kept-alive connection must not take the server's only worker from the others,
// and a connection stays open across many requests.
namespace {

constexpr int WaitMs = 20000;
constexpr int RequestsPerConnection = 12;

// One request on an open connection; the whole answer (head and body), or empty when the
// connection gave none.
QByteArray exchange(QTcpSocket& socket, const QByteArray& path)
{
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    if (!socket.waitForBytesWritten(WaitMs))
        return {};
    QByteArray answer;
    int headEnd = -1;
    qint64 length = -1;
    while (headEnd < 0 || answer.size() < headEnd + 4 + length) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(WaitMs))
            return {};
        answer += socket.readAll();
        if (headEnd < 0 && (headEnd = answer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = answer.left(headEnd).toLower();
            const int at = head.indexOf("content-length:");
            if (at < 0)
                return {};
            length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        }
    }
    return answer;
}

bool isAnswered(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 200");
}

} // namespace

class TstBackendConnections : public QObject
{
    Q_OBJECT

private slots:
    void idleConnectionsHoldNoWorker();
};

void TstBackendConnections::idleConnectionsHoldNoWorker()
{
    KcClassroomServices services;
    services.setExtraArguments({"--workers", "1"});
    QVERIFY2(services.start(), qPrintable(services.errorString()));

    QTcpSocket first;
    first.connectToHost(QStringLiteral("127.0.0.1"), services.port());
    QVERIFY(first.waitForConnected(WaitMs));
    QVERIFY(isAnswered(exchange(first, "/getserialnumber")));

    // The first connection idles, kept alive; the second is served by the only worker meanwhile.
    QTcpSocket second;
    second.connectToHost(QStringLiteral("127.0.0.1"), services.port());
    QVERIFY(second.waitForConnected(WaitMs));
    QVERIFY(isAnswered(exchange(second, "/getserialnumber")));

    // And the first is still open, for many more requests than the library's default allows.
    for (int i = 0; i < RequestsPerConnection; ++i) {
        const QByteArray answer = exchange(first, "/getserialnumber");
        QVERIFY2(isAnswered(answer), qPrintable(QStringLiteral("request %1 on the kept-alive connection").arg(i)));
        QVERIFY(!answer.toLower().contains("connection: close"));
    }
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(TstBackendConnections)
#include "tst_backendconnections.moc"
