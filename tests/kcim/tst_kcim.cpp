/*
 * Runs messaging clients against brokers started by KcMosquitto and compares the JSON answers of
 * sigResult and the messages of sigRecMsgFrom with what is expected. Tests that leave the broker
 * running can share m_broker and keep apart by random group ids, while those that stop it start
 * their own. signedIn and makeGroup build the starting state, and answerOf turns a request with a
 * later answer into a plain call. KcFaultProxy sits between client and broker to cut or slow one
 * member's line, and KcRawMqttClient publishes what a regular client would not send.
 */
#include "kcim.h"
#include "kcimconstants.h"
#include "kcimtopics.h"
#include "kcfaultproxy.h"
#include "kcmosquitto.h"
#include "kcrawmqttclient.h"
#include "kctestroots.h"

#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KcIMConstants;

namespace {

constexpr qint64 AppId = 1400000001;
// An upper limit, not a delay: the waits that use it end as soon as the expected thing happens.
constexpr int AnswerTimeoutMs = 15000;

// User id to signature. The brokers' accounts and the sign-ins of the tests both come from this
// table, so the two cannot drift apart.
const QHash<QString, QString> Users{
    {QStringLiteral("1001"), QStringLiteral("sig-1001")},
    {QStringLiteral("1002"), QStringLiteral("sig-1002")},
    {QStringLiteral("1003"), QStringLiteral("sig-1003")},
};

QString uniqueGroup()
{
    // Id128 gives 32 hex digits without braces or dashes, of which 12 are kept. Hex digits cannot
    // contain a slash or an MQTT wildcard, and a fresh id matters because m_broker remembers the
    // groups of earlier tests.
    return QStringLiteral("course-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs one call and returns the sigResult it answers with (empty when none came).
QJsonObject answerOf(KcIM* im, const std::function<void()>& call)
{
    // wait() counts signals emitted after it is entered. An answer therefore has to come through
    // the event loop, refusals included: one emitted inside call() would be missed and give the
    // empty object after the full timeout. In an empty object the error code reads as the default
    // -1, so comparisons with an expected code fail.
    QSignalSpy spy(im, &KcIM::sigResult);
    call();
    if (!spy.wait(AnswerTimeoutMs))
        return QJsonObject();
    return spy.first().first().toJsonObject();
}

QString text(const QList<QVariant>& arguments, int index)
{
    // The arguments of sigRecMsgFrom are the group id, the sender's user id and the message, at
    // index 0, 1 and 2.
    return arguments.at(index).toString();
}

} // namespace

class TstKcIM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void login_data();
    void login();
    void processWideClient();
    void groupRequests();
    void messagesReachOtherMembersOnly();
    void refusedRequests_data();
    void refusedRequests();
    void concurrentCreationHasOneWinner();
    void sendFromWorkerThreads();
    void messagesFlowAfterBrokerRestart();
    void signedInElsewhere();
    void messagesSurviveOutages_data();
    void messagesSurviveOutages();
    void strayBookkeepingIsHarmless();
    void groupRequestWaitsForTheBroker();
    void laterMemberGetsWhatFollows();
    void signInWhileTheBrokerIsAway();

private:
    std::unique_ptr<KcIM> signedIn(const QString& uid, KcMosquitto* broker = nullptr);
    void makeGroup(KcIM* creator, const QList<KcIM*>& members, const QString& groupId);

    KcTestRoots m_roots;
    // Lives for the whole run, so groups and memberships left by one test are still known in the
    // next.
    KcMosquitto m_broker;
};

void TstKcIM::initTestCase()
{
    QVERIFY(m_roots.isValid());
    m_broker.setUsers(Users);
    // The access rules are read from the source tree. strayBookkeepingIsHarmless depends on them
    // when it expects NotAuthorized for a topic under another member's name.
    m_broker.setExtraConfig({QStringLiteral("acl_file %1/platform/kcim/kcim.acl").arg(QLatin1String(KC_SOURCE_DIR))});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

std::unique_ptr<KcIM> TstKcIM::signedIn(const QString& uid, KcMosquitto* broker)
{
    // Without a broker argument the shared one is used.
    if (!broker)
        broker = &m_broker;
    auto im = std::make_unique<KcIM>();
    im->setBrokerHost(broker->host());
    im->setBrokerPort(broker->port());
    im->initIM();
    // Ids missing from the table, such as 2001, are used with a broker that was given no user
    // list. The placeholder fills the parameter there.
    const QString sign = Users.value(uid, QStringLiteral("unused"));
    const QJsonObject result = answerOf(im.get(), [&] { im->login(AppId, uid, 0, sign); });
    if (result.value(KeyRequestType).toString() != QLatin1String(RequestLogin) || !result.value(KeySuccess).toBool()) {
        qWarning() << "sign-in of" << uid << "failed:" << result << broker->output().right(2000);
        // Callers have to check for null. The warning above keeps the end of the broker's output,
        // which tells a refused sign-in from a broker that failed.
        return nullptr;
    }
    return im;
}

void TstKcIM::makeGroup(KcIM* creator, const QList<KcIM*>& members, const QString& groupId)
{
    // The creation has to be answered before anyone joins, as a join of an unknown group is
    // refused with CodeGroupNotFound. The joins then run one after another, so the group is
    // complete on return.
    QJsonObject result = answerOf(creator, [&] { creator->createGroup(groupId); });
    QCOMPARE(result.value(KeyErrorCode).toInt(-1), CodeOk);
    for (KcIM* member : members) {
        result = answerOf(member, [&] { member->joinGroup(groupId); });
        QCOMPARE(result.value(KeyErrorCode).toInt(-1), CodeOk);
    }
}

void TstKcIM::login_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("brokerRuns");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");

    QTest::newRow("right signature") << "1003" << "sig-1003" << true << true << CodeOk;
    // The signature is valid, but for user 1001. Accepting it would mean that signatures are not
    // tied to their user.
    QTest::newRow("wrong signature") << "1003" << "sig-1001" << true << false << CodeSignInRefused;
    QTest::newRow("unknown user") << "4242" << "sig-1003" << true << false << CodeSignInRefused;
    // A slash separates levels in an MQTT topic, so an id holding one would shift the levels
    // behind it. The expected code differs from that of an unknown user, which is refused at
    // sign-in.
    QTest::newRow("user id with a slash") << "10/03" << "sig-1003" << true << false << CodeInvalidParameter;
    QTest::newRow("no broker") << "1003" << "sig-1003" << false << false << CodeNetworkError;
}

void TstKcIM::login()
{
    QFETCH(QString, uid);
    QFETCH(QString, sign);
    QFETCH(bool, brokerRuns);
    QFETCH(bool, success);
    QFETCH(int, code);

    // The folder as the sign-in chain names it, under the moved program-data root.
    const QString logTail = QStringLiteral("/VaClass/VaronClass/userInfo/imLog-") + QString::fromLatin1(QTest::currentDataTag());
    // The row's tag is part of the folder name, so a row cannot read the log of an earlier one.
    const QString logFolder = m_roots.dataRoot() + logTail;
    KcIM im;
    // The variable is passed on unexpanded while the log is looked for below dataRoot(), so the
    // client has to expand it itself.
    im.setLogPath(QStringLiteral("%ALLUSERSPROFILE%") + logTail);
    im.setIMModel(ModelFileLogMessages);
    im.setBrokerHost(m_broker.host());
    // The row without a broker gets a port on which nothing listens, so the connection is refused
    // instead of timing out.
    im.setBrokerPort(brokerRuns ? m_broker.port() : kcFreeLoopbackPort());
    QVERIFY(im.initIM());

    const QJsonObject result = answerOf(&im, [&] { im.login(AppId, uid, 0, sign); });
    QCOMPARE(result.value(KeyRequestType).toString(), QString::fromLatin1(RequestLogin));
    QCOMPARE(result.value(KeySuccess).toBool(), success);
    QCOMPARE(result.value(KeyErrorCode).toInt(-1), code);
    QCOMPARE(im.isConnected(), success);

    QFile log(logFolder + QStringLiteral("/kcim.log"));
    // The client is still alive here, so its log lines have to be in the file by now and not held
    // back until it is destroyed.
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // An empty log would pass the next check without proving anything.
    QVERIFY(!logged.isEmpty());
    QVERIFY2(!logged.contains(sign.toUtf8()), "the signature must never be logged");
}

void TstKcIM::processWideClient()
{
    // Whichever thread asks first, the client lives on the main thread.
    KcIM* fromWorker = nullptr;
    QThread* worker = QThread::create([&fromWorker] { fromWorker = KcIM::getInstance(); });
    worker->start();
    // The main thread is blocked in this wait, so getInstance has to finish on the worker without
    // help from the main event loop.
    QVERIFY(worker->wait(AnswerTimeoutMs));
    delete worker;
    KcIM* im = KcIM::getInstance();
    QCOMPARE(fromWorker, im);
    QCOMPARE(im->thread(), QCoreApplication::instance()->thread());

    // The broker comes from the application properties when no setter was used.
    QCOMPARE(im->brokerHost(), QString::fromLatin1(DefaultBrokerHost));
    QCOMPARE(im->brokerPort(), DefaultBrokerPort);
    QCoreApplication::instance()->setProperty(PropertyBrokerHost, m_broker.host());
    QCoreApplication::instance()->setProperty(PropertyBrokerPort, int(m_broker.port()));
    // The port changes after the client exists, so the properties are looked up when needed and
    // not copied at creation.
    QCOMPARE(im->brokerPort(), m_broker.port());
    const QJsonObject result = answerOf(im, [&] { im->login(AppId, QStringLiteral("1003"), 0, QStringLiteral("sig-1003")); });
    // An invalid QVariant removes a dynamic property. This is done before the result is checked,
    // so a failed sign-in does not leave the properties set for later tests.
    QCoreApplication::instance()->setProperty(PropertyBrokerHost, QVariant());
    QCoreApplication::instance()->setProperty(PropertyBrokerPort, QVariant());
    QVERIFY(result.value(KeySuccess).toBool());

    // Sign-out has no answer.
    QSignalSpy results(im, &KcIM::sigResult);
    im->logout();
    // Sign-out takes effect before logout() returns; no event loop runs in between.
    QVERIFY(!im->isConnected());
    QVERIFY(!results.wait(300));
}

void TstKcIM::groupRequests()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    QVERIFY(a && b);
    const QString group = uniqueGroup();

    struct Step
    {
        KcIM* im;
        bool create;
        const char* type;
        bool success;
        int code;
    };
    // The order matters, as each step meets the state left by those before it. a creates the
    // group, b finds the id taken, joins, and is told on the second try that it is a member. a
    // then learns that it owns the id, and its join shows that creating a group already made it a
    // member.
    const QList<Step> steps{
        {a.get(), true, RequestCreateGroup, true, CodeOk},
        {b.get(), true, RequestCreateGroup, false, CodeGroupIdTaken},
        {b.get(), false, RequestJoinGroup, true, CodeOk},
        {b.get(), false, RequestJoinGroup, false, CodeAlreadyGroupMember},
        {a.get(), true, RequestCreateGroup, false, CodeGroupIdOwned},
        {a.get(), false, RequestJoinGroup, false, CodeAlreadyGroupMember},
    };
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        const QJsonObject result = answerOf(step.im, [&] {
            if (step.create)
                step.im->createGroup(group);
            else
                step.im->joinGroup(group);
        });
        // Steps count from 0, so "step 3" is b's second join.
        const QByteArray where = "step " + QByteArray::number(i);
        QVERIFY2(result.value(KeyRequestType).toString() == QLatin1String(step.type), where);
        QVERIFY2(result.value(KeySuccess).toBool() == step.success, where);
        QVERIFY2(result.value(KeyErrorCode).toInt(-1) == step.code, where + " code " + QByteArray::number(result.value(KeyErrorCode).toInt(-1)));
        QVERIFY2(result.value(KeyGroupId).toString() == group, where);
    }

    // Membership outlives the session: a new sign-in of the same user is told it is a member,
    // and receives the group's messages.
    b.reset();
    auto b2 = signedIn(QStringLiteral("1002"));
    QVERIFY(b2);
    QJsonObject result = answerOf(b2.get(), [&] { b2->joinGroup(group); });
    // The join is refused, yet the message below still has to arrive. The new session thus gets
    // its subscription back although no join succeeded in it.
    QCOMPARE(result.value(KeyErrorCode).toInt(-1), CodeAlreadyGroupMember);
    QSignalSpy received(b2.get(), &KcIM::sigRecMsgFrom);
    a->sendCustomC2GMsg(group, QStringLiteral("after rejoin"));
    QVERIFY(received.wait(AnswerTimeoutMs));
    QCOMPARE(text(received.first(), 2), QStringLiteral("after rejoin"));
}

void TstKcIM::messagesReachOtherMembersOnly()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    auto c = signedIn(QStringLiteral("1003"));
    QVERIFY(a && b && c);
    const QString shared = uniqueGroup();
    const QString other = uniqueGroup();
    // c is in both groups and so counts all messages, while b is in the shared one alone.
    makeGroup(a.get(), {b.get(), c.get()}, shared);
    makeGroup(a.get(), {c.get()}, other);

    QSignalSpy aFrom(a.get(), &KcIM::sigRecMsgFrom);
    QSignalSpy bFrom(b.get(), &KcIM::sigRecMsgFrom);
    QSignalSpy bPlain(b.get(), &KcIM::sigRecMsg);
    QSignalSpy cFrom(c.get(), &KcIM::sigRecMsgFrom);

    // A message of a group that b is not in, then one of the shared group: the broker keeps
    // the order, so once b has the second, the first would have arrived before it.
    const QString json = QStringLiteral("{\n    \"eventid\": \"ID_USER_HANDUP\",\n    \"property\": {\"name\": \"Zoë\"}\n}\n");
    // Goes out first on purpose. The shared message that follows carries line breaks and a letter
    // outside ASCII, so an exact match also shows that the text is passed on unchanged.
    a->sendCustomC2GMsg(other, QStringLiteral("not for b"));
    a->sendCustomC2GMsg(shared, json);
    QTRY_COMPARE_WITH_TIMEOUT(bFrom.count(), 1, AnswerTimeoutMs);
    QCOMPARE(bFrom.first(), (QList<QVariant>{shared, QStringLiteral("1001"), json}));
    // The older signal without the sender fires once for the same message.
    QCOMPARE(bPlain.count(), 1);
    QCOMPARE(bPlain.first(), (QList<QVariant>{shared, json}));
    QTRY_COMPARE_WITH_TIMEOUT(cFrom.count(), 2, AnswerTimeoutMs);

    // b answers; a gets the answer with b's id, and neither sender sees its own message.
    b->sendCustomC2GMsg(shared, QStringLiteral("answer"));
    QTRY_COMPARE_WITH_TIMEOUT(aFrom.count(), 1, AnswerTimeoutMs);
    QCOMPARE(aFrom.first(), (QList<QVariant>{shared, QStringLiteral("1002"), QStringLiteral("answer")}));
    a->sendCustomC2GMsg(shared, QStringLiteral("last"));
    // b's second message is "last" and not its own "answer", which the broker had received
    // earlier. That shows that b does not hear itself.
    QTRY_COMPARE_WITH_TIMEOUT(bFrom.count(), 2, AnswerTimeoutMs);
    QCOMPARE(text(bFrom.at(1), 2), QStringLiteral("last"));
    // The four are "not for b", the JSON text, "answer" and "last".
    QTRY_COMPARE_WITH_TIMEOUT(cFrom.count(), 4, AnswerTimeoutMs);
    // a has sent three messages by now and still counts one, the answer from b.
    QCOMPARE(aFrom.count(), 1);
}

void TstKcIM::refusedRequests_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<int>("code");

    QTest::newRow("group id with a slash") << true << true << "a/b" << CodeInvalidParameter;
    QTest::newRow("group id with a wildcard") << true << false << "a+" << CodeInvalidParameter;
    QTest::newRow("empty group id") << true << true << "" << CodeInvalidParameter;
    QTest::newRow("join of a group nobody created") << true << false << "*" << CodeGroupNotFound;
    QTest::newRow("create before sign-in") << false << true << "*" << CodeNotLoggedIn;
    QTest::newRow("join before sign-in") << false << false << "*" << CodeNotLoggedIn;
}

void TstKcIM::refusedRequests()
{
    QFETCH(bool, signIn);
    QFETCH(bool, create);
    QFETCH(QString, groupId);
    QFETCH(int, code);
    // The star stands for a new, valid id nobody has created. These rows are thus refused for the
    // state of the group or the sign-in and not for the form of the id.
    if (groupId == QLatin1String("*"))
        groupId = uniqueGroup();

    // The rows without sign-in use a bare client with no broker set, so the refusal comes from the
    // client itself.
    std::unique_ptr<KcIM> im = signIn ? signedIn(QStringLiteral("1003")) : std::make_unique<KcIM>();
    QVERIFY(im);
    const QJsonObject result = answerOf(im.get(), [&] {
        if (create)
            im->createGroup(groupId);
        else
            im->joinGroup(groupId);
    });
    // The default is true, so an answer without a success field fails here instead of passing as a
    // refusal.
    QCOMPARE(result.value(KeySuccess).toBool(true), false);
    QCOMPARE(result.value(KeyErrorCode).toInt(-1), code);
    // A message to a group id that cannot be one is dropped, not sent.
    im->sendCustomC2GMsg(groupId, QStringLiteral("dropped"));
}

void TstKcIM::concurrentCreationHasOneWinner()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    QVERIFY(a && b);
    for (int round = 0; round < 5; ++round) {
        const QString group = uniqueGroup();
        QSignalSpy aResults(a.get(), &KcIM::sigResult);
        QSignalSpy bResults(b.get(), &KcIM::sigResult);
        // No event loop runs between the two calls, so neither client has seen an answer when the
        // other asks. answerOf would wait for the first answer and remove the race.
        a->createGroup(group);
        b->createGroup(group);
        QTRY_COMPARE_WITH_TIMEOUT(aResults.count(), 1, AnswerTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(bResults.count(), 1, AnswerTimeoutMs);
        const int aCode = aResults.first().first().toJsonObject().value(KeyErrorCode).toInt(-1);
        const int bCode = bResults.first().first().toJsonObject().value(KeyErrorCode).toInt(-1);
        // Either client may win, but the pair has to be one CodeOk and one CodeGroupIdTaken. Two
        // winners or two losers fail.
        QVERIFY2((aCode == CodeOk && bCode == CodeGroupIdTaken) || (aCode == CodeGroupIdTaken && bCode == CodeOk),
                 qPrintable(QStringLiteral("round %1: %2 and %3").arg(round).arg(aCode).arg(bCode)));

        // The registry names the winner afterwards, whichever claim the broker stored last.
        KcIM* winner = aCode == CodeOk ? a.get() : b.get();
        KcIM* loser = aCode == CodeOk ? b.get() : a.get();
        QCOMPARE(answerOf(winner, [&] { winner->createGroup(group); }).value(KeyErrorCode).toInt(-1), CodeGroupIdOwned);
        QCOMPARE(answerOf(loser, [&] { loser->createGroup(group); }).value(KeyErrorCode).toInt(-1), CodeGroupIdTaken);
        // Losing the race leaves no trace that would keep the loser from joining as an ordinary
        // member.
        QCOMPARE(answerOf(loser, [&] { loser->joinGroup(group); }).value(KeyErrorCode).toInt(-1), CodeOk);
    }
}

void TstKcIM::sendFromWorkerThreads()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    QVERIFY(a && b);
    const QString group = uniqueGroup();
    makeGroup(a.get(), {b.get()}, group);

    // A set, because the order between the threads is not fixed. 4 threads with 50 messages give
    // 200 distinct texts.
    QSet<QString> received;
    connect(b.get(), &KcIM::sigRecMsgFrom, this, [&](const QString&, const QString& sender, const QString& msg) {
        if (sender == QLatin1String("1001"))
            received.insert(msg);
    });

    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    QSet<QString> expected;
    QList<QThread*> threads;
    for (int t = 0; t < Threads; ++t) {
        for (int n = 0; n < PerThread; ++n)
            expected.insert(QStringLiteral("thread %1 message %2").arg(t).arg(n));
        // The threads hold a plain pointer to the client, which lives on the main thread. They are
        // joined below, well before the client is destroyed.
        threads.append(QThread::create([im = a.get(), group, t] {
            for (int n = 0; n < PerThread; ++n)
                im->sendCustomC2GMsg(group, QStringLiteral("thread %1 message %2").arg(t).arg(n));
        }));
    }
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        // The main event loop stands still during this wait, so sendCustomC2GMsg has to return
        // without waiting for the client's own thread.
        QVERIFY(thread->wait(AnswerTimeoutMs));
        delete thread;
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), expected.size(), 30000);
    QCOMPARE(received, expected);
}

void TstKcIM::messagesFlowAfterBrokerRestart()
{
    KcMosquitto broker;
    // No user list is set here, so the ids 2001 to 2003 can sign in with the placeholder
    // signature.
    broker.setExtraConfig({QStringLiteral("acl_file %1/platform/kcim/kcim.acl").arg(QLatin1String(KC_SOURCE_DIR))});
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    auto a = signedIn(QStringLiteral("2001"), &broker);
    auto b = signedIn(QStringLiteral("2002"), &broker);
    QVERIFY(a && b);
    const QString group = uniqueGroup();
    makeGroup(a.get(), {b.get()}, group);

    QSignalSpy bFrom(b.get(), &KcIM::sigRecMsgFrom);
    a->sendCustomC2GMsg(group, QStringLiteral("before"));
    QVERIFY(bFrom.wait(AnswerTimeoutMs));

    const quint16 port = broker.port();
    broker.stop();
    // Both clients must have noticed the loss first. Otherwise the check for the new connection
    // below could be met by the old one.
    QTRY_VERIFY_WITH_TIMEOUT(!a->isConnected() && !b->isConnected(), AnswerTimeoutMs);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    // The clients go on trying the port they were given, so a broker on another port would not be
    // found.
    QCOMPARE(broker.port(), port);
    QTRY_VERIFY_WITH_TIMEOUT(a->isConnected() && b->isConnected(), 30000);

    // Both re-subscribe on their own; a message sent before b's subscription stands may be lost,
    // so a sends until one arrives.
    bFrom.clear();
    bool flowing = false;
    for (int attempt = 0; attempt < 30 && !flowing; ++attempt) {
        a->sendCustomC2GMsg(group, QStringLiteral("after %1").arg(attempt));
        // Each attempt waits up to a second and the loop stops at the first arrival, so it lasts
        // about 30 seconds at worst.
        flowing = bFrom.wait(1000);
    }
    QVERIFY(flowing);
    QCOMPARE(text(bFrom.first(), 1), QStringLiteral("2001"));

    // The broker forgot everything; the clients put their records back.
    QCOMPARE(answerOf(a.get(), [&] { a->createGroup(group); }).value(KeyErrorCode).toInt(-1), CodeGroupIdOwned);
    // A new client for the same user has no memory of the group, so the answer has to come from
    // the record that b put back on the broker.
    auto b2 = signedIn(QStringLiteral("2002"), &broker);
    QVERIFY(b2);
    QCOMPARE(answerOf(b2.get(), [&] { b2->joinGroup(group); }).value(KeyErrorCode).toInt(-1), CodeAlreadyGroupMember);
    auto c = signedIn(QStringLiteral("2003"), &broker);
    QVERIFY(c);
    // A third user, new to the group, sees the claim that a restored.
    QCOMPARE(answerOf(c.get(), [&] { c->createGroup(group); }).value(KeyErrorCode).toInt(-1), CodeGroupIdTaken);
}

// A request whose answer comes after everything the broker had queued for the client, retained
// session notices included.
static bool roundTrip(KcIM* im)
{
    // The id is new, so the join is refused with CodeGroupNotFound and leaves no membership
    // behind.
    const QJsonObject answer = answerOf(im, [&] { im->joinGroup(uniqueGroup()); });
    return answer.value(KeyErrorCode).toInt(-1) == CodeGroupNotFound;
}

void TstKcIM::signedInElsewhere()
{
    // The shipped configuration and rules, as the demo runs them.
    KcMosquitto broker;
    broker.useShippedConfig();
    broker.setUsers(Users);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    const QString uid = QStringLiteral("1001");

    // A restarted classroom finds its previous run's notice retained and must not take it for
    // another sign-in.
    auto previous = signedIn(uid, &broker);
    // The round trip makes sure the broker has handled what this session published before the
    // session ends.
    QVERIFY(previous && roundTrip(previous.get()));
    previous.reset();
    auto first = signedIn(uid, &broker);
    QVERIFY(first);
    QSignalSpy firstOut(first.get(), &KcIM::sigSignedInElsewhere);
    QVERIFY(roundTrip(first.get()));
    QCOMPARE(firstOut.count(), 0);

    // Another user cannot write this user's notice.
    KcRawMqttClient stranger(broker.host(), broker.port());
    // The stranger signs in with valid credentials, so the refusal that follows comes from the
    // topic rules and not from the sign-in.
    QCOMPARE(stranger.connect(QStringLiteral("1002"), Users.value(QStringLiteral("1002"))), KcRawMqttClient::Success);
    QCOMPARE(stranger.publish(KcIMTopics::sessionTopic(AppId, uid), "forged-session"), KcRawMqttClient::NotAuthorized);
    // Had the forged notice been stored, it would have reached the first client before this
    // answer.
    QVERIFY(roundTrip(first.get()));
    QCOMPARE(firstOut.count(), 0);

    // A second sign-in of the same user signs the first out for good.
    auto second = signedIn(uid, &broker);
    QVERIFY(second);
    QSignalSpy secondOut(second.get(), &KcIM::sigSignedInElsewhere);
    QTRY_COMPARE_WITH_TIMEOUT(firstOut.count(), 1, AnswerTimeoutMs);
    QVERIFY(!first->isConnected());
    // The user id is cleared too, so the client is signed out and not merely cut off.
    QVERIFY(first->identifier().isEmpty());
    // Two more round trips give the first client time to come back. If it reconnected by itself,
    // it would sign the second one out, and the two could go on displacing each other.
    QVERIFY(roundTrip(second.get()));
    QVERIFY(roundTrip(second.get()));
    QCOMPARE(secondOut.count(), 0);
    QVERIFY(second->isConnected());
    QVERIFY(!first->isConnected());
    QCOMPARE(firstOut.count(), 1);
}

void TstKcIM::messagesSurviveOutages_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("broker killed") << "broker killed";
    QTest::newRow("broker restarted") << "broker restarted";
    QTest::newRow("receiver's network gone") << "receiver away";
    QTest::newRow("sender's network gone") << "sender away";
    QTest::newRow("receiver's network slow") << "receiver slow";
}

// A steady stream of group messages while the broker or one member's network goes away and
// comes back: every message reaches the other member once, in the order sent.
void TstKcIM::messagesSurviveOutages()
{
    QFETCH(QString, fault);
    KcMosquitto broker;
    broker.setUsers(Users);
    broker.setExtraConfig({QStringLiteral("acl_file %1/platform/kcim/kcim.acl").arg(QLatin1String(KC_SOURCE_DIR))});
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    // Each member has its own line to the broker, so one can be cut or slowed while the other
    // keeps working.
    KcFaultProxy senderLine(QHostAddress::LocalHost, broker.port());
    KcFaultProxy receiverLine(QHostAddress::LocalHost, broker.port());
    QVERIFY(senderLine.start() && receiverLine.start());

    const auto signInThrough = [](const QString& uid, quint16 port) {
        auto im = std::make_unique<KcIM>();
        im->setBrokerHost(QStringLiteral("127.0.0.1"));
        im->setBrokerPort(port);
        const QJsonObject result = answerOf(im.get(), [&] { im->login(AppId, uid, 0, Users.value(uid)); });
        return result.value(KeySuccess).toBool() ? std::move(im) : nullptr;
    };
    auto sender = signInThrough(QStringLiteral("1001"), senderLine.port());
    auto receiver = signInThrough(QStringLiteral("1002"), receiverLine.port());
    QVERIFY(sender && receiver);
    const QString group = uniqueGroup();
    makeGroup(sender.get(), {receiver.get()}, group);

    // A list, so that a repeated or misplaced message shows in the comparison with sent.
    QStringList received;
    connect(receiver.get(), &KcIM::sigRecMsgFrom, this, [&](const QString& groupId, const QString& from, const QString& msg) {
        if (groupId == group && from == QLatin1String("1001"))
            received.append(msg);
    });
    // Set after the group is complete, so sign-in and join are not slowed. The delay stays on for
    // the rest of the row.
    if (fault == QLatin1String("receiver slow"))
        receiverLine.setDownstreamDelay(1500);

    // With 100 ms between messages the stream lasts about 4 seconds. The fault covers messages 8
    // to 24, about 1.7 seconds, which leaves traffic before, during and after it.
    constexpr int Messages = 40;
    constexpr int FaultFrom = 8;
    constexpr int FaultTo = 25;
    QStringList sent;
    for (int n = 1; n <= Messages; ++n) {
        if (n == FaultFrom) {
            if (fault == QLatin1String("broker killed"))
                broker.kill();
            else if (fault == QLatin1String("broker restarted"))
                broker.stop();
            else if (fault == QLatin1String("receiver away"))
                receiverLine.down();
            else if (fault == QLatin1String("sender away"))
                senderLine.down();
        }
        if (n == FaultTo) {
            if (fault.startsWith(QLatin1String("broker")))
                QVERIFY2(broker.start(), qPrintable(broker.errorString()));
            // Runs in all rows, also for lines that were not taken down.
            receiverLine.up();
            senderLine.up();
        }
        sent << QStringLiteral("message %1").arg(n);
        // Sent during the outage as well, with no check of the connection. The client has to keep
        // such messages and deliver them later in the same order.
        sender->sendCustomC2GMsg(group, sent.last());
        // Waits with the event loop running, so the clients can notice the loss and reconnect
        // while the stream goes on.
        QTest::qWait(100);
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), Messages, 60000);
    QCOMPARE(received, sent);
    // Nothing more comes later.
    QTest::qWait(1500);
    QCOMPARE(received.size(), Messages);
}

// Bookkeeping that is not what a member sends: unreadable, about a stream or a range the sender
// does not have, a request that is too large; none of it breaks the flow.
void TstKcIM::strayBookkeepingIsHarmless()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    QVERIFY(a && b);
    const QString group = uniqueGroup();
    makeGroup(a.get(), {b.get()}, group);
    QStringList atB;
    connect(b.get(), &KcIM::sigRecMsgFrom, this, [&](const QString&, const QString&, const QString& msg) { atB.append(msg); });

    KcRawMqttClient stranger(m_broker.host(), m_broker.port());
    QCOMPARE(stranger.connect(QStringLiteral("1003"), Users.value(QStringLiteral("1003"))), KcRawMqttClient::Success);
    const QString control = KcIMTopics::controlTopic(AppId, group, QStringLiteral("1003"));
    // The last four are valid JSON with bad numbers or claims: a resend of 100000 messages, a
    // range that runs backwards from 5 to 1, a sequence number beyond any 64-bit integer, and
    // missing messages of a stream b has not seen. The topic is the stranger's own, so the broker
    // accepts them and the members have to cope.
    for (const QByteArray& payload : {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"type":"nonsense"})"),
                                      QByteArray(R"({"type":"resend","to":"1001","stream":"x","from":1,"upto":100000})"),
                                      QByteArray(R"({"type":"resend","to":"1001","stream":"x","from":5,"upto":1})"),
                                      QByteArray(R"({"type":"head","stream":"s","seq":1e300})"),
                                      QByteArray(R"({"type":"gone","to":"1002","stream":"s","from":1,"upto":9})")})
        QCOMPARE(stranger.publish(control, payload), KcRawMqttClient::Success);
    // A member that does not number its messages is heard as it sends.
    QCOMPARE(stranger.publish(KcIMTopics::groupMessageTopic(AppId, group, QStringLiteral("1003")), "plain"),
             KcRawMqttClient::Success);
    // Not under another member's name.
    QCOMPARE(stranger.publish(KcIMTopics::controlTopic(AppId, group, QStringLiteral("1001")), R"({"type":"sync"})"),
             KcRawMqttClient::NotAuthorized);

    a->sendCustomC2GMsg(group, QStringLiteral("after"));
    // The exact list shows two things: none of the stray payloads was passed on as a message, and
    // a's message still came through after them.
    QTRY_COMPARE_WITH_TIMEOUT(atB, (QStringList{"plain", "after"}), AnswerTimeoutMs);
}

// A group request made while the broker cannot be reached waits for it and is then answered, as
// the first request of a classroom whose network drops while it enters a course would be.
void TstKcIM::groupRequestWaitsForTheBroker()
{
    KcFaultProxy line(QHostAddress::LocalHost, m_broker.port());
    QVERIFY(line.start());
    auto im = std::make_unique<KcIM>();
    im->setBrokerHost(QStringLiteral("127.0.0.1"));
    im->setBrokerPort(line.port());
    const QJsonObject login = answerOf(im.get(), [&] { im->login(AppId, QStringLiteral("1001"), 0, Users.value("1001")); });
    QVERIFY(login.value(KeySuccess).toBool());

    line.down();
    // The request has to be made once the client knows it is offline. Before that it would go out
    // on a connection that still looks open.
    QTRY_VERIFY_WITH_TIMEOUT(!im->isConnected(), AnswerTimeoutMs);
    QSignalSpy results(im.get(), &KcIM::sigResult);
    const QString group = uniqueGroup();
    im->createGroup(group);
    QTest::qWait(1500);
    // No answer yet, not even a failure. The one answer below is then the success after the line
    // is back.
    QCOMPARE(results.count(), 0);
    line.up();
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, AnswerTimeoutMs);
    QCOMPARE(results.first().first().toJsonObject().value(KeyErrorCode).toInt(-1), CodeOk);
    QVERIFY(im->joinedGroups().contains(group));
}

// A member that joins while another has been sending gets what that member sends from then on,
// however long the other stays silent first.
void TstKcIM::laterMemberGetsWhatFollows()
{
    auto a = signedIn(QStringLiteral("1001"));
    auto b = signedIn(QStringLiteral("1002"));
    QVERIFY(a && b);
    const QString group = uniqueGroup();
    // With no members this just creates the group, so a is alone in it when it sends "before".
    makeGroup(a.get(), {}, group);
    a->sendCustomC2GMsg(group, QStringLiteral("before"));
    // Lets the first message reach the broker before b joins, so that it belongs to the time
    // before the membership.
    QTest::qWait(300);
    QStringList atB;
    // Connected before the join, so that a message passed on while joining would be seen too.
    connect(b.get(), &KcIM::sigRecMsgFrom, this, [&](const QString&, const QString&, const QString& msg) { atB.append(msg); });
    QCOMPARE(answerOf(b.get(), [&] { b->joinGroup(group); }).value(KeyErrorCode).toInt(-1), CodeOk);
    // Waits until the join window has passed, so the next message meets a member that no longer
    // counts as newly joined. It is a's second message in the group. b has not seen the first, and
    // must neither hold the second back for it nor deliver it late.
    QTest::qWait(int(KcIMInbox::JoinWindowMs) + 500);
    a->sendCustomC2GMsg(group, QStringLiteral("after"));
    QTRY_COMPARE_WITH_TIMEOUT(atB, QStringList{"after"}, AnswerTimeoutMs);
    QTest::qWait(1000);
    QCOMPARE(atB, QStringList{"after"});
}

// Signed in while the broker cannot be reached (a classroom started during a broker restart): the
// sign-in fails at once and then succeeds when the broker is back.
void TstKcIM::signInWhileTheBrokerIsAway()
{
    KcMosquitto broker;
    broker.setUsers(Users);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    // The first start just settles the port. The client can then be given an address at which
    // nothing answers until the broker is started again.
    const quint16 port = broker.port();
    broker.stop();
    KcIM im;
    im.setBrokerHost(broker.host());
    im.setBrokerPort(port);
    QSignalSpy results(&im, &KcIM::sigResult);
    im.login(AppId, QStringLiteral("1001"), 0, Users.value("1001"));
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, AnswerTimeoutMs);
    QCOMPARE(results.first().first().toJsonObject().value(KeySuccess).toBool(), false);
    // The broker stays away a while longer, so the client has to keep trying beyond its first
    // failure.
    QTest::qWait(1500);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QCOMPARE(broker.port(), port);
    // login() is not called again, so the client has to retry by itself.
    QTRY_VERIFY_WITH_TIMEOUT(im.isConnected(), AnswerTimeoutMs);
    // Exactly two results: the first failure and the final success. A failure reported for each
    // vain retry would push the count past 2.
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, AnswerTimeoutMs);
    QCOMPARE(results.last().first().toJsonObject().value(KeySuccess).toBool(), true);
}

// Creates a QCoreApplication, so the tests run without a display and still have the event loop
// that the signals and waits need.
QTEST_GUILESS_MAIN(TstKcIM)
#include "tst_kcim.moc"
