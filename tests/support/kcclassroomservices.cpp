/*
 * Runs the classroom-services program on the loopback address and talks to it in three ways. Its
 * standard output tells launch() which ports it got, its record file is parsed by
 * receivedRequests(), and its test routes are reached over HTTP to arm replies and faults. start()
 * takes any free port and begins a new record, while restart() returns to the previous port and
 * keeps the record. useBroker() only stores arguments, so it has to come before the launch it is
 * meant for.
 */
#include "kcclassroomservices.h"

#include "kcmosquitto.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

KcClassroomServices::KcClassroomServices(const QString& dataFile)
    : m_dataFile(dataFile.isEmpty() ? demoDataFile() : dataFile)
{
    m_process.setProgram(programPath());
    // Standard error goes straight to the caller's, which leaves only standard output for launch()
    // to parse.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

KcClassroomServices::~KcClassroomServices()
{
    stop();
}

QString KcClassroomServices::programPath()
{
    return QStringLiteral(KC_BIN_DIR "/classroom-services");
}

QString KcClassroomServices::demoDataFile()
{
    return QStringLiteral(KC_SOURCE_DIR "/tools/classroom-services/demo-data.json");
}

void KcClassroomServices::useBroker(const KcMosquitto& broker, const QString& user, const QString& password,
                                    BrokerRole role)
{
    // Assigning a new list drops the arguments of an earlier call, so switching roles leaves no
    // password or pid file option behind.
    m_brokerArguments = QStringList{QStringLiteral("--mqtt-port"), QString::number(broker.port()),
                                    QStringLiteral("--mqtt-user"), user};
    if (role == BrokerRole::AnnounceAndEnrol)
        m_brokerArguments << QStringLiteral("--mqtt-password-file") << broker.passwordFile()
                          << QStringLiteral("--mqtt-pid-file") << broker.pidFile();
    // Kept apart from the arguments because launch() hands it over in the environment, so it does
    // not appear on the command line.
    m_brokerPassword = password;
}

bool KcClassroomServices::start(int timeoutMs)
{
    if (isRunning())
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the request record");
        return false;
    }
    // Removes the record of an earlier run, so receivedRequests() reports only what arrives from
    // this start on. restart() skips this step.
    QFile::remove(recordFile());
    // Port 0 asks the system for a free port; the listening line then names the real one.
    return launch(0, timeoutMs);
}

bool KcClassroomServices::restart(int timeoutMs)
{
    if (isRunning())
        return true;
    // launch() resets m_port and sets it again only on success, so after a failed launch start()
    // is the way back.
    if (m_port == 0) {
        m_error = QStringLiteral("never started: no port to start again on");
        return false;
    }
    return launch(m_port, timeoutMs);
}

void KcClassroomServices::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // m_port is left as it is, which is what lets restart() use the same port again.
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool KcClassroomServices::launch(quint16 port, int timeoutMs)
{
    // Started again: the Daytime service too keeps the port the classrooms were told.
    QStringList extra = m_extraArguments;
    const int daytimeAt = extra.indexOf(QStringLiteral("--daytime-port"));
    // With extra arguments "--daytime-port", "0" and a first run that reported 41000, a restart
    // passes "--daytime-port", "41000". The size check covers an option given last without a
    // value. This must come before the reset of m_daytimePort below.
    if (port != 0 && m_daytimePort != 0 && daytimeAt >= 0 && daytimeAt + 1 < extra.size())
        extra[daytimeAt + 1] = QString::number(m_daytimePort);
    m_port = 0;
    m_daytimePort = 0;
    m_process.setArguments(QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--bind"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("--data"), m_dataFile,
                                       QStringLiteral("--record"), recordFile(), QStringLiteral("--whiteboard-store"),
                                       whiteboardStoreFile(), QStringLiteral("--test-controls")}
                           + m_brokerArguments + extra);
    if (!m_brokerArguments.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KC_MQTT_PASSWORD"), m_brokerPassword);
        m_process.setProcessEnvironment(environment);
    }
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(programPath(), m_process.errorString());
        return false;
    }

    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    // Printed before the listening line when the Daytime service runs.
    static const QRegularExpression daytime(QStringLiteral("^daytime on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Lines already buffered are taken first, as waiting for new output could then miss them.
        // Each wait is limited to what remains of the deadline, so several small outputs cannot
        // extend the total.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine());
            const QRegularExpressionMatch daytimeMatch = daytime.match(line);
            if (daytimeMatch.hasMatch())
                m_daytimePort = quint16(daytimeMatch.captured(1).toUInt());
            const QRegularExpressionMatch match = listening.match(line);
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                // Returns at the listening line without reading further, so a Daytime port is
                // picked up only if its line came before.
                return true;
            }
        }
    }
    // The message is chosen before stop(), because stopping ends the process and both cases would
    // then look the same.
    m_error = m_process.state() == QProcess::NotRunning
            ? QStringLiteral("classroom-services ended with code %1 before listening").arg(m_process.exitCode())
            : QStringLiteral("classroom-services did not report listening within %1 ms").arg(timeoutMs);
    stop();
    return false;
}

// True means a normal exit with code 0. When nothing is running it judges the last run, so it is
// false after kill(). If terminate() does not work within the timeout, the process is killed and
// the result is false.
bool KcClassroomServices::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

// Reads one JSON object per line. A missing file gives an empty list, and lines that do not parse
// as an object, such as one still being written, are left out.
QList<QJsonObject> KcClassroomServices::receivedRequests() const
{
    QList<QJsonObject> requests;
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            requests.append(document.object());
    }
    return requests;
}

bool KcClassroomServices::armReply(const QString& apiPath, const QJsonObject& body, int count)
{
    return postTestControl(QStringLiteral("/_test/replies"),
                           QJsonObject{{"endpoint", apiPath}, {"body", body}, {"count", count}});
}

bool KcClassroomServices::armFault(const QString& apiPath, const QString& mode, int count, int delayMs)
{
    // Here count and delay travel as strings, while armReply() sends its count as a number.
    return postTestControl(QStringLiteral("/_test/faults"),
                           QJsonObject{{"endpoint", apiPath}, {"mode", mode}, {"count", QString::number(count)},
                                       {"ms", QString::number(delayMs)}});
}

// Sends one blocking HTTP request by hand and succeeds only if the JSON reply has "success" set to
// true. The status line is not looked at.
bool KcClassroomServices::postTestControl(const QString& route, const QJsonObject& body)
{
    const QByteArray content = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!socket.waitForConnected(5000)) {
        m_error = QStringLiteral("test control %1: %2").arg(route, socket.errorString());
        return false;
    }
    // "Connection: close" asks the service to hang up after its reply, which is how the loop below
    // knows that the answer is complete. The length is that of the encoded bytes, not of
    // characters.
    socket.write("POST " + route.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(content.size())
                 + "\r\n\r\n" + content);
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnect, after which the loop no longer
    // runs.
    answer += socket.readAll();
    const int bodyStart = answer.indexOf("\r\n\r\n");
    // Without the blank line that ends the headers there is no body; the empty object then has no
    // "success" and counts as a refusal.
    const QJsonObject reply = bodyStart < 0 ? QJsonObject() : QJsonDocument::fromJson(answer.mid(bodyStart + 4)).object();
    if (!reply.value(QStringLiteral("success")).toBool()) {
        m_error = QStringLiteral("test control %1 refused: %2").arg(route, QString::fromUtf8(answer.left(300)));
        return false;
    }
    return true;
}
