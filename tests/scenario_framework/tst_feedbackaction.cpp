/*
 * Starts the KcClassroomServices back end once, then posts feedback through a factory-made action
 * for each data row and checks what its result signal emits. The base URL and API paths travel as
 * application properties, set before the shared network centre is fetched. Each row arms one reply
 * and may let a course-action request be answered while the feedback is still held back. The
 * emitted results and the parameters the back end received are compared at the end.
 */
#include "kcclassroomservices.h"

#include "ikcaction.h"
#include "ikcnetworkmanager.h"
#include "kcscenarioactionsfactory.h"
#include "kcwirehub.h"

#include <QtTest>

#include <memory>

namespace {
const QString FeedbackApi = "api/useraction/feedback";
const QString CourseActionApi = "api/einteract/courseaction";
// Long enough for an answer to another request to come back first.
constexpr int FeedbackDelayMs = 1500;

// The marks of the answers the shared requester has given so far.
QStringList answered(const QSignalSpy& answers)
{
    // The mark is the signal's first argument; for both requests sent here it equals the API path.
    QStringList marks;
    for (const QList<QVariant>& answer : answers)
        marks << answer.at(0).toString();
    return marks;
}
} // namespace

// The user's feedback posted through the network centre's shared requester to the back end.
class TstFeedbackAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void resultOfOwnAnswer_data();
    void resultOfOwnAnswer();

private:
    std::unique_ptr<KcClassroomServices> m_services;
    IKcNetWorkManager* m_network = nullptr;
};

void TstFeedbackAction::initTestCase()
{
    m_services = std::make_unique<KcClassroomServices>();
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("HostAddress", m_services->baseUrl());
    app->setProperty("API_Userfeedback", FeedbackApi);
    app->setProperty("API_CourseAction", CourseActionApi);
    m_network = KcWirehub::getInst(nullptr);
}

void TstFeedbackAction::cleanup()
{
    // Runs after each row, also one that failed halfway, so an armed fault nobody used cannot
    // reach the next row.
    QVERIFY(m_services->armFault("*", "none"));
}

void TstFeedbackAction::resultOfOwnAnswer_data()
{
    QTest::addColumn<QString>("answer"); // "accept", "refuse" or "no success"
    QTest::addColumn<bool>("otherAnswerFirst");
    // A list instead of a bool, because an empty list can say that no signal comes at all.
    QTest::addColumn<QVariantList>("results");

    for (bool otherFirst : {false, true}) {
        const char* suffix = otherFirst ? " after another request's answer" : "";
        QTest::addRow("accepted%s", suffix) << "accept" << otherFirst << QVariantList{true};
        QTest::addRow("refused%s", suffix) << "refuse" << otherFirst << QVariantList{false};
        QTest::addRow("no success member%s", suffix) << "no success" << otherFirst << QVariantList{};
    }
}

void TstFeedbackAction::resultOfOwnAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, otherAnswerFirst);
    QFETCH(QVariantList, results);

    const int delay = otherAnswerFirst ? FeedbackDelayMs : 0;
    // "accept" and "no success" both use the "delay" fault, with 0 ms when no other answer has to
    // come first. A refusal is delayed the same way, by 1500 ms in the second group of rows.
    QVERIFY(m_services->armFault(FeedbackApi, answer == "refuse" ? "refuse" : "delay", 1, delay));
    if (answer == "no success")
        QVERIFY(m_services->armReply(FeedbackApi, QJsonObject()));

    QObject owner;
    IKcAction* action = KcScenarioActionsFactory::getFeedbackSubmitAction("ID_SUBMIT", nullptr, m_network, &owner);
    QSignalSpy result(action->getObject(), SIGNAL(signalFeedbackResult(bool)));
    IKcHttpRequester* requester = m_network->getHttpRequester();
    QSignalSpy answers(requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    // Earlier rows share these services, so their requests are skipped by starting at the current
    // count.
    const int first = m_services->receivedRequests().size();

    action->triggerAction(QJsonObject{
        {"property", QJsonObject{{"feedback", "The picture froze."}, {"contact", "13800000001"}, {"uid", "200102"}}}});
    if (otherAnswerFirst) {
        requester->sendRequest({{"sa_course_id", "5001"}, {"sa_action_type", "1"}, {"sa_code", "200101"}},
                               CourseActionApi, QString(), 0);
        // The list must hold this one mark: the feedback answer is still delayed, and the action
        // must stay silent about an answer that belongs to another request.
        QTRY_COMPARE(answered(answers), QStringList{CourseActionApi});
        QCOMPARE(result.count(), 0);
    }
    // Without this wait an empty result would prove nothing in the "no success" rows.
    QTRY_VERIFY(answered(answers).contains(FeedbackApi));

    QVariantList emitted;
    for (const QList<QVariant>& signal : result)
        emitted << signal.at(0);
    QCOMPARE(emitted, results);
    QList<QJsonObject> posted;
    // The course-action request may be in the list too, so the path picks out the feedback posts;
    // exactly one is expected.
    for (const QJsonObject& request : m_services->receivedRequests().mid(first)) {
        if (request.value("path").toString().endsWith(FeedbackApi))
            posted << request.value("params").toObject();
    }
    QCOMPARE(posted, (QList<QJsonObject>{
                         {{"feedback", "The picture froze."}, {"contact", "13800000001"}, {"uid", "200102"}}}));
}

int runTstFeedbackAction(int argc, char** argv)
{
    TstFeedbackAction test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_feedbackaction.moc"
