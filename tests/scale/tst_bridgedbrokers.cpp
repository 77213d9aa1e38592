#include "kcclassroomservices.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcmosquitto.h"
#include "kcrawmqttclient.h"
#include "kctestroots.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

// Past one broker: two mosquitto brokers on loopback, each running the shipped configuration, the
// leaf bridged to the hub with mosquitto's own bridge. The back end (one address) announces on the
// hub. Half the classrooms of each course group sign in to each broker; classroom events and
// whiteboard notices reach every classroom exactly once, and a forged sender stays refused.
namespace {

constexpr qint64 AppId = 1400318803;
constexpr int WaitMs = 20000;
constexpr int ClassroomsPerGroup = 4;
constexpr int MessagesPerRound = 5;
const QString RelayUser = QStringLiteral("wb_relay");
const QString ServicesUser = QStringLiteral("classroom-services");
const QString BridgeUser = QStringLiteral("kc_bridge");
const QString BridgeClientId = QStringLiteral("kc-bridge-leaf");
const QString ProjectName = QStringLiteral("VaronClass");
const QStringList Courses{QStringLiteral("880501"), QStringLiteral("880502")};

QString newSecret()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(content) == content.size();
}

// How often text arrived at a spy on KcIM::sigRecMsgFrom.
int timesReceived(const QSignalSpy& spy, const QString& text)
{
    int count = 0;
    for (const QList<QVariant>& arguments : spy)
        count += arguments.at(2).toString() == text ? 1 : 0;
    return count;
}

// How often a spy on KcWebDataCommunite::sigIndexUpdate saw seq.
int timesAnnounced(const QSignalSpy& spy, qint64 seq)
{
    int count = 0;
    for (const QList<QVariant>& arguments : spy)
        count += arguments.first().toLongLong() == seq ? 1 : 0;
    return count;
}

enum class Side { Hub, Leaf };

// One classroom: its IM client and whiteboard relay, signed in to one of the two brokers.
struct Classroom
{
    QString uid;
    QString course;
    Side side = Side::Hub;
    QString sign;
    std::unique_ptr<KcIM> im;
    std::unique_ptr<KcWebDataCommunite> relay;
    std::unique_ptr<QSignalSpy> events;
    std::unique_ptr<QSignalSpy> notices;
};

} // namespace

class TstBridgedBrokers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void eventsReachEveryClassroomOnce_data();
    void eventsReachEveryClassroomOnce();
    void whiteboardNoticesReachEveryClassroomOnce_data();
    void whiteboardNoticesReachEveryClassroomOnce();
    void forgedSenderIsRefused_data();
    void forgedSenderIsRefused();

private:
    bool startHub();
    bool startLeaf();
    QJsonObject get(const QString& path, const QUrlQuery& query);
    QString signatureOf(const QString& uid);
    KcMosquitto& brokerOf(Side side) { return side == Side::Hub ? m_hub : m_leaf; }
    bool signIn(Classroom* room);
    bool enterGroup(Classroom* room);
    QList<Classroom*> group(const QString& course) const;
    Classroom* classroom(const QString& course, Side side, bool speaker) const;
    // Sends a fresh event from sender and waits until every other member of its group has it, so
    // that whatever was sent before it has been delivered (and duplicates would have shown).
    bool settleEvents(Classroom* sender);
    // The numbers under which the service stored count strokes of the sender's relay.
    QList<qint64> drawStrokes(Classroom* sender, int count);
    // The numbers of the room's stored batches that hold the strokes; empty until all are stored.
    QList<qint64> numbersHolding(const QString& course, const QSet<int>& strokes);

    KcTestRoots m_roots;
    QNetworkAccessManager m_network;
    KcMosquitto m_hub;
    KcMosquitto m_leaf;
    std::unique_ptr<KcClassroomServices> m_services;
    QString m_relayPassword = newSecret();
    QString m_servicesPassword = newSecret();
    QString m_bridgePassword = newSecret();
    std::vector<std::unique_ptr<Classroom>> m_classrooms;
    int m_serial = 0;
};

void TstBridgedBrokers::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // The course groups' classrooms: the first speaker signs in to the hub, the second to the leaf;
    // each group has half of its classrooms on either broker.
    QJsonObject data = QJsonDocument::fromJson(readFile(KcClassroomServices::demoDataFile())).object();
    QJsonArray devices = data.value("devices").toArray();
    for (int g = 0; g < Courses.size(); ++g) {
        for (int i = 0; i < ClassroomsPerGroup; ++i) {
            auto room = std::make_unique<Classroom>();
            room->uid = QStringLiteral("3%1%2").arg(g + 1, 2, 10, QLatin1Char('0')).arg(i + 1, 3, 10, QLatin1Char('0'));
            room->course = Courses.at(g);
            // Speaker (i == 0) on the hub in the first group, on the leaf in the second.
            room->side = ((i < ClassroomsPerGroup / 2) == (g == 0)) ? Side::Hub : Side::Leaf;
            devices.append(QJsonObject{{"device_id", "73159" + room->uid}, {"e_code", room->uid}, {"school", "31001"},
                                       {"classroom", "Classroom " + room->uid}, {"enrolled", true}});
            m_classrooms.push_back(std::move(room));
        }
    }
    data.insert("devices", devices);
    const QString dataFile = QDir(m_roots.path()).filePath("scale-data.json");
    QVERIFY(writeFile(dataFile, QJsonDocument(data).toJson()));

    QVERIFY(startHub());
    m_services = std::make_unique<KcClassroomServices>(dataFile);
    m_services->useBroker(m_hub, ServicesUser, m_servicesPassword);
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    // The back end writes each signature into the hub's password file; the leaf needs the same
    // accounts, so it starts with them.
    for (const auto& room : m_classrooms) {
        room->sign = signatureOf(room->uid);
        QVERIFY2(!room->sign.isEmpty(), qPrintable(room->uid));
    }
    QVERIFY(startLeaf());
    QTRY_VERIFY_WITH_TIMEOUT(m_hub.output().contains(QStringLiteral(" as %1 ").arg(BridgeClientId)), WaitMs);

    for (const auto& room : m_classrooms)
        QVERIFY2(signIn(room.get()), qPrintable(room->uid));
    for (const QString& course : Courses) {
        for (Classroom* room : group(course))
            QVERIFY2(enterGroup(room), qPrintable(room->uid));
    }
}

void TstBridgedBrokers::cleanupTestCase()
{
    m_classrooms.clear();
    m_services.reset();
}

bool TstBridgedBrokers::startHub()
{
    // The shipped configuration, its ACL extended by the bridge's account: the bridge carries the
    // IM topics of every user (each broker checks its own clients' sender level) and reads the
    // rooms' announcements.
    QString shipped = QString::fromUtf8(readFile(KcMosquitto::shippedConfigPath()));
    const QString acl = QString::fromUtf8(readFile(QStringLiteral(KC_BIN_DIR "/kcim.acl")));
    if (shipped.isEmpty() || acl.isEmpty())
        return false;
    const QString hubAcl = QDir(m_roots.path()).filePath("hub.acl");
    const QString hubConfig = QDir(m_roots.path()).filePath("hub-shipped.conf");
    const QString bridgeRules = QStringLiteral("\nuser %1\ntopic readwrite kcim/#\ntopic read +\n").arg(BridgeUser);
    shipped.replace(QRegularExpression(QStringLiteral("^acl_file .*$"), QRegularExpression::MultilineOption),
                    QStringLiteral("acl_file ") + hubAcl);
    if (!writeFile(hubAcl, (acl + bridgeRules).toUtf8()) || !writeFile(hubConfig, shipped.toUtf8()))
        return false;
    m_hub.useShippedConfig(hubConfig);
    m_hub.setUsers({{RelayUser, m_relayPassword}, {ServicesUser, m_servicesPassword}, {BridgeUser, m_bridgePassword}});
    if (!m_hub.start()) {
        qWarning() << "hub:" << m_hub.errorString();
        return false;
    }
    return true;
}

bool TstBridgedBrokers::startLeaf()
{
    QHash<QString, QString> users{{RelayUser, m_relayPassword}};
    for (const auto& room : m_classrooms)
        users.insert(room->uid, room->sign);
    m_leaf.useShippedConfig();
    m_leaf.setUsers(users);
    // The leaf's bridge: the IM topics both ways at the IM client's QoS, the rooms' announcements
    // in from the hub at the relay's. A mosquitto peer learns that the connection is a bridge
    // (try_private), so nothing is sent back the way it came.
    m_leaf.setExtraConfig({
        QStringLiteral("connection %1").arg(BridgeClientId),
        QStringLiteral("address %1:%2").arg(m_hub.host()).arg(m_hub.port()),
        QStringLiteral("remote_clientid %1").arg(BridgeClientId),
        QStringLiteral("remote_username %1").arg(BridgeUser),
        QStringLiteral("remote_password %1").arg(m_bridgePassword),
        QStringLiteral("try_private true"),
        QStringLiteral("cleansession true"),
        QStringLiteral("notifications false"),
        QStringLiteral("restart_timeout 1 5"),
        QStringLiteral("topic kcim/# both 1"),
        QStringLiteral("topic + in 2"),
    });
    if (!m_leaf.start()) {
        qWarning() << "leaf:" << m_leaf.errorString();
        return false;
    }
    return true;
}

QJsonObject TstBridgedBrokers::get(const QString& path, const QUrlQuery& query)
{
    QUrl url(m_services->baseUrl() + path);
    url.setQuery(query);
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(WaitMs))
        return QJsonObject();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QString TstBridgedBrokers::signatureOf(const QString& uid)
{
    const QJsonObject answer = get("/api/im/getsign", QUrlQuery{{"uid", uid}, {"postfix", ProjectName}, {"user_status", "2"}});
    const QJsonObject data = answer.value("data").toObject();
    if (!answer.value("success").toBool() || data.value("identifier").toString() != uid)
        return QString();
    return data.value("imsign").toString();
}

bool TstBridgedBrokers::signIn(Classroom* room)
{
    KcMosquitto& broker = brokerOf(room->side);
    room->im = std::make_unique<KcIM>();
    room->im->setBrokerHost(broker.host());
    room->im->setBrokerPort(broker.port());
    QSignalSpy results(room->im.get(), &KcIM::sigResult);
    room->im->login(AppId, room->uid, 0, room->sign);
    if (!results.wait(WaitMs) || !results.first().first().toJsonObject().value("Success").toBool()) {
        qWarning() << "sign-in answered" << results << broker.output().right(2000);
        return false;
    }
    room->events = std::make_unique<QSignalSpy>(room->im.get(), &KcIM::sigRecMsgFrom);

    KcWebDataSettings settings;
    settings.serviceUrl = m_services->baseUrl();
    settings.brokerHost = broker.host();
    settings.brokerPort = broker.port();
    settings.brokerUser = RelayUser;
    settings.brokerPassword = m_relayPassword;
    settings.reconnectIntervalMs = 1000;
    settings.storeFolder = QDir(m_roots.path()).filePath("store-" + room->uid);
    room->relay = std::make_unique<KcWebDataCommunite>(settings);
    auto* mqtt = room->relay->findChild<MqttClient*>();
    if (!mqtt)
        return false;
    QSignalSpy subscribed(mqtt, &MqttClient::subscribed);
    room->relay->setRoomID(room->course);
    if (!subscribed.wait(WaitMs))
        return false;
    room->notices = std::make_unique<QSignalSpy>(room->relay.get(), &KcWebDataCommunite::sigIndexUpdate);
    return true;
}

bool TstBridgedBrokers::enterGroup(Classroom* room)
{
    const bool speaker = group(room->course).first() == room;
    // A group made on the other broker exists here once the bridge carried its registry record:
    // until then a join is told the group does not exist, and the classroom asks again.
    return QTest::qWaitFor(
        [&] {
            QSignalSpy results(room->im.get(), &KcIM::sigResult);
            speaker ? room->im->createGroup(room->course) : room->im->joinGroup(room->course);
            if (!results.wait(WaitMs))
                return false;
            const int code = results.first().first().toJsonObject().value("ErrorCode").toInt(-1);
            if (code != KcIMConstants::CodeOk && code != KcIMConstants::CodeGroupNotFound)
                qWarning() << room->uid << "group request answered" << code;
            return code == KcIMConstants::CodeOk;
        },
        WaitMs);
}

QList<Classroom*> TstBridgedBrokers::group(const QString& course) const
{
    QList<Classroom*> members;
    // The speaker first: it creates the group the others join.
    for (const auto& room : m_classrooms) {
        if (room->course == course)
            members.append(room.get());
    }
    return members;
}

Classroom* TstBridgedBrokers::classroom(const QString& course, Side side, bool speaker) const
{
    const QList<Classroom*> members = group(course);
    if (speaker)
        return members.first()->side == side ? members.first() : nullptr;
    for (Classroom* room : members.mid(1)) {
        if (room->side == side)
            return room;
    }
    return nullptr;
}

bool TstBridgedBrokers::settleEvents(Classroom* sender)
{
    const QString text = QStringLiteral("settle %1 %2").arg(sender->uid).arg(++m_serial);
    sender->im->sendCustomC2GMsg(sender->course, text);
    return QTest::qWaitFor(
        [&] {
            for (Classroom* room : group(sender->course)) {
                if (room != sender && timesReceived(*room->events, text) == 0)
                    return false;
            }
            return true;
        },
        WaitMs);
}

void TstBridgedBrokers::eventsReachEveryClassroomOnce_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("speaker");

    QTest::newRow("speaker on the hub") << Courses.at(0) << int(Side::Hub) << true;
    QTest::newRow("listener on the leaf, same group") << Courses.at(0) << int(Side::Leaf) << false;
    QTest::newRow("speaker on the leaf") << Courses.at(1) << int(Side::Leaf) << true;
    QTest::newRow("listener on the hub, same group") << Courses.at(1) << int(Side::Hub) << false;
}

void TstBridgedBrokers::eventsReachEveryClassroomOnce()
{
    QFETCH(QString, course);
    QFETCH(int, side);
    QFETCH(bool, speaker);
    Classroom* sender = classroom(course, Side(side), speaker);
    QVERIFY(sender);

    QStringList sent;
    for (int i = 0; i < MessagesPerRound; ++i) {
        sent.append(QStringLiteral("event %1 %2").arg(sender->uid).arg(++m_serial));
        sender->im->sendCustomC2GMsg(course, sent.last());
    }
    QVERIFY(settleEvents(sender));
    for (const auto& room : m_classrooms) {
        const int expected = room->course == course && room.get() != sender ? 1 : 0;
        for (const QString& text : sent) {
            QVERIFY2(timesReceived(*room->events, text) == expected,
                     qPrintable(QStringLiteral("%1 got \"%2\" %3 time(s), expected %4")
                                    .arg(room->uid, text)
                                    .arg(timesReceived(*room->events, text))
                                    .arg(expected)));
        }
    }
    for (Classroom* room : group(course)) {
        for (const QList<QVariant>& arguments : *room->events) {
            if (sent.contains(arguments.at(2).toString()))
                QCOMPARE(arguments.at(1).toString(), sender->uid);
        }
    }
}

QList<qint64> TstBridgedBrokers::numbersHolding(const QString& course, const QSet<int>& strokes)
{
    const QJsonObject answer = get("/getmsg", QUrlQuery{{"start_curseq", "0"}, {"end_curseq", "-1"}, {"room", course}});
    const QJsonObject batches = answer.value("data").toObject();
    QList<qint64> numbers;
    QSet<int> found;
    for (auto it = batches.begin(); it != batches.end(); ++it) {
        bool holds = false;
        for (const QJsonValue& message : QJsonDocument::fromJson(it.value().toString().toUtf8()).array()) {
            const int stroke = message.toObject().value("stroke").toInt();
            if (strokes.contains(stroke)) {
                found.insert(stroke);
                holds = true;
            }
        }
        if (holds)
            numbers.append(it.key().toLongLong());
    }
    return found == strokes ? numbers : QList<qint64>();
}

QList<qint64> TstBridgedBrokers::drawStrokes(Classroom* sender, int count)
{
    QSignalSpy stored(sender->relay.get(), &KcWebDataCommunite::sigNewIndex);
    QSet<int> strokes;
    for (int i = 0; i < count; ++i) {
        strokes.insert(++m_serial);
        const QJsonObject stroke{{"m_type", "D"}, {"uid", sender->uid}, {"stroke", m_serial}};
        if (!sender->relay->mSendDataToServer(stroke))
            return {};
    }
    // Done once the service holds every stroke and the relay reported each batch's number.
    QList<qint64> numbers;
    const bool done = QTest::qWaitFor(
        [&] {
            numbers = numbersHolding(sender->course, strokes);
            if (numbers.isEmpty())
                return false;
            for (qint64 seq : numbers) {
                if (timesAnnounced(stored, seq) != 1)
                    return false;
            }
            return true;
        },
        WaitMs);
    return done ? numbers : QList<qint64>();
}

void TstBridgedBrokers::whiteboardNoticesReachEveryClassroomOnce_data()
{
    QTest::addColumn<QString>("course");

    QTest::newRow("speaker on the hub") << Courses.at(0);
    QTest::newRow("speaker on the leaf") << Courses.at(1);
}

void TstBridgedBrokers::whiteboardNoticesReachEveryClassroomOnce()
{
    QFETCH(QString, course);
    Classroom* speaker = group(course).first();

    const QList<qint64> numbers = drawStrokes(speaker, 2 * MessagesPerRound + 1);
    QVERIFY(!numbers.isEmpty());
    // A later batch, once it reached everyone, bounds when duplicates of the earlier would show.
    const QList<qint64> settle = drawStrokes(speaker, 1);
    QCOMPARE(settle.size(), 1);
    for (Classroom* room : group(course).mid(1))
        QTRY_COMPARE_WITH_TIMEOUT(timesAnnounced(*room->notices, settle.first()), 1, WaitMs);

    for (const auto& room : m_classrooms) {
        // The speaker's own numbers are filtered out by its relay.
        const int expected = room->course == course && room.get() != speaker ? 1 : 0;
        for (qint64 seq : numbers) {
            QVERIFY2(timesAnnounced(*room->notices, seq) == expected,
                     qPrintable(QStringLiteral("%1 was told of %2 %3 time(s), expected %4")
                                    .arg(room->uid)
                                    .arg(seq)
                                    .arg(timesAnnounced(*room->notices, seq))
                                    .arg(expected)));
        }
    }
}

void TstBridgedBrokers::forgedSenderIsRefused_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("forgerSide");

    // A signed-in listener speaks under the speaker's name, on its own broker.
    QTest::newRow("speaker on the hub, forger on the leaf") << Courses.at(0) << int(Side::Leaf);
    QTest::newRow("speaker on the hub, forger on the hub") << Courses.at(0) << int(Side::Hub);
    QTest::newRow("speaker on the leaf, forger on the hub") << Courses.at(1) << int(Side::Hub);
    QTest::newRow("speaker on the leaf, forger on the leaf") << Courses.at(1) << int(Side::Leaf);
}

void TstBridgedBrokers::forgedSenderIsRefused()
{
    QFETCH(QString, course);
    QFETCH(int, forgerSide);
    Classroom* speaker = group(course).first();
    Classroom* forger = classroom(course, Side(forgerSide), false);
    QVERIFY(forger);

    KcMosquitto& broker = brokerOf(forger->side);
    KcRawMqttClient raw(broker.host(), broker.port());
    QCOMPARE(raw.connect(forger->uid, forger->sign), KcRawMqttClient::Success);
    const QString text = QStringLiteral("forged %1").arg(++m_serial);
    const QString speakerTopic = QStringLiteral("kcim/%1/group/%2/%3").arg(AppId).arg(course, speaker->uid);
    QCOMPARE(raw.publish(speakerTopic, text.toUtf8()), KcRawMqttClient::NotAuthorized);

    QVERIFY(settleEvents(speaker));
    for (const auto& room : m_classrooms)
        QCOMPARE(timesReceived(*room->events, text), 0);
}

QTEST_MAIN(TstBridgedBrokers)

#include "tst_bridgedbrokers.moc"
