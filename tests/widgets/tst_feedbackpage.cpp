// The feedback page: contact checks, the 300-character limit, and submits through the real
// "ID_SUBMIT" action and network centre to the back-end stand-in.
#include "kcclassroomservices.h"
#include "kctestroots.h"
#include "pageshot.h"

#include <kcactionmanager.h>
#include <kcmenufeedbackwgt.h>
#include <kcscenarioactionsfactory.h>
#include <kcwarningwidget.h>
#include <kcwirehub.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Serves as the address given to the program, as the target of the "refuse" fault and as the
// filter for recorded requests, so the three have to stay the same.
const QString FeedbackApi = QStringLiteral("api/useraction/feedback");
constexpr int kAnswerMs = 10000;
constexpr qint64 kCloseDelayMs = 3000;
// Added to the close delay as allowance for a loaded machine, giving a limit of 4000 ms for the
// page to disappear.
constexpr qint64 kLateMarginMs = 1000;

} // namespace

// The moment a signal first came, on the test's clock: when the answer reached the program,
// rather than when a polling check next looked (which a loaded machine delays).
class SignalMoment : public QObject
{
    Q_OBJECT
public:
    // Keeps a reference to the clock, not a copy, so the clock must outlive this object and must
    // already be started when mark() runs.
    explicit SignalMoment(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }
    qint64 at() const { return m_at; }

public slots:
    // Later signals are ignored: the time is stored only while it is still -1, which also tells a
    // reader of at() that nothing has come yet.
    void mark()
    {
        if (m_at < 0)
            m_at = m_clock.elapsed();
    }

private:
    const QElapsedTimer& m_clock;
    qint64 m_at = -1;
};

// Roots, back end, network centre and action manager last for the whole run, while each test opens
// its own page with openPage() and cleanup() removes it. Submits are checked from both ends: what
// the page shows, and what the back end recorded. Since those records pile up across tests, a test
// has to look only at the ones added after its own start.
class TstFeedbackPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void contact_checks_data();
    void contact_checks();
    void description_isCutAt300_data();
    void description_isCutAt300();
    void submit_outcome_data();
    void submit_outcome();
    void errorLabel_clearedByAPressOnTheContact();
    void screenshot();

private:
    KcMenuFeedBackWgt* openPage();
    QList<QJsonObject> feedbackPosts() const;
    QStringList noticeTexts() const;
    void setOnline(bool online);
    // Returns the first matching descendant of the page, or null if there is none. It needs an
    // open page, so openPage() comes first.
    template<typename T> T* child(const QString& name = QString()) const { return m_page->findChild<T*>(name); }

    KcTestRoots m_roots;
    KcClassroomServices m_services;
    IKcNetWorkManager* m_network = nullptr;
    std::unique_ptr<KcActionManager> m_actions;
    QObject m_actionOwner;
    // Becomes null by itself when the page is deleted, which is how the tests notice that an
    // accepted page has gone.
    QPointer<KcMenuFeedBackWgt> m_page;
};

void TstFeedbackPage::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_BIN_DIR "/Environment/images"));
    QVERIFY2(m_services.start(), qPrintable(m_services.errorString()));
    // The back end must be running first, because its base address is handed to the program here,
    // before the network centre is fetched.
    QCoreApplication::instance()->setProperty("HostAddress", m_services.baseUrl());
    QCoreApplication::instance()->setProperty("API_Userfeedback", FeedbackApi);
    m_network = KcWirehub::getInst(nullptr);
    // As the program registers it at start.
    m_actions = std::make_unique<KcActionManager>(nullptr, nullptr);
    m_actions->addAction(KcScenarioActionsFactory::getFeedbackSubmitAction("ID_SUBMIT", nullptr, m_network, &m_actionOwner));
}

void TstFeedbackPage::cleanup()
{
    // An accepted page may have deleted itself already; the pointer is then null and the delete
    // does nothing.
    delete m_page;
    // Runs after each data row, so that a refusal armed for one row does not reach the next.
    QVERIFY(m_services.armFault("*", "none"));
}

// The caller gets a plain pointer but does not own the page: m_page tracks it and cleanup()
// deletes it.
KcMenuFeedBackWgt* TstFeedbackPage::openPage()
{
    // As the home screen opens it.
    m_page = new KcMenuFeedBackWgt(nullptr, 1.0);
    m_page->setIKcNetWorkManager(m_network);
    m_page->setIKcActionManager(m_actions.get());
    m_page->initWidget();
    m_page->show();
    // An earlier row may have reported the network as lost, so each page starts from a reported
    // online state. A test that wants to be offline must say so after this call.
    setOnline(true);
    return m_page;
}

// Returns the parameters of the feedback requests recorded so far, in the order the back end lists
// them. Matching the end of the path allows for anything in front of it, such as a leading slash.
QList<QJsonObject> TstFeedbackPage::feedbackPosts() const
{
    QList<QJsonObject> posts;
    for (const QJsonObject& request : m_services.receivedRequests()) {
        if (request.value("path").toString().endsWith(FeedbackApi))
            posts << request.value("params").toObject();
    }
    return posts;
}

// Notices are looked up as descendants of the page. Once the page has gone the list is empty, so
// this is safe to poll while the page may close.
QStringList TstFeedbackPage::noticeTexts() const
{
    QStringList texts;
    if (m_page) {
        for (KcWarningWidget* notice : m_page->findChildren<KcWarningWidget*>())
            texts << notice->getWarningLbl()->text();
    }
    return texts;
}

void TstFeedbackPage::setOnline(bool online)
{
    // Emits the monitor's own signal by name, without touching the real network. The call fails
    // the check if the monitor has no such signal.
    QObject* monitor = m_network->getNetWorkStateMonitor()->getObject();
    QVERIFY(QMetaObject::invokeMethod(monitor, "sglNetWorkState", Qt::DirectConnection, Q_ARG(bool, online)));
}

void TstFeedbackPage::contact_checks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("qq");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<bool>("email");

    QTest::newRow("five digits") << "12345" << true << false << false;
    QTest::newRow("ten digits") << "1234567890" << true << false << false;
    QTest::newRow("five digits, leading zero") << "01234" << false << false << false;
    // One digit too long for the first check, and 123 does not begin a mobile number, so both
    // refuse it.
    QTest::newRow("eleven digits, no mobile") << "12345678901" << false << false << false;
    QTest::newRow("mobile") << "13800000001" << false << true << false;
    QTest::newRow("mobile, prefix 0") << "013800000001" << false << true << false;
    QTest::newRow("mobile, prefix 86") << "8614700000001" << false << true << false;
    // The prefix 17951 is followed by the eleven digits 17600000001; the two rows above put 0 and
    // 86 in front in the same way.
    QTest::newRow("mobile, prefix 17951") << "1795117600000001" << false << true << false;
    QTest::newRow("mobile, 154 is no range") << "15400000001" << false << false << false;
    QTest::newRow("address") << "a@b.cd" << false << false << true;
    QTest::newRow("dot before the @") << "a.b@c.com" << false << false << false;
    QTest::newRow("nothing before the @") << "@b.cd" << false << false << false;
    QTest::newRow("nothing between @ and dot") << "a@.cd" << false << false << false;
    QTest::newRow("one character after the dot") << "a@b.c" << false << false << false;
    QTest::newRow("no dot") << "a@bcd" << false << false << false;
}

void TstFeedbackPage::contact_checks()
{
    QFETCH(QString, text);
    QFETCH(bool, qq);
    QFETCH(bool, mobile);
    QFETCH(bool, email);
    QCOMPARE(KcMenuFeedBackWgt::checkQQ(text), qq);
    QCOMPARE(KcMenuFeedBackWgt::checkMobile(text), mobile);
    QCOMPARE(KcMenuFeedBackWgt::checkEmail(text), email);
    // A contact is acceptable as soon as one of the three checks accepts it, so a row with three
    // times false must be refused here too.
    QCOMPARE(KcMenuFeedBackWgt::checkContactContent(text), qq || mobile || email);
}

void TstFeedbackPage::description_isCutAt300_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursorAt");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("typed"); // else pasted at once
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<QString>("colour");

    const QString full(300, 'a');
    QTest::newRow("typed text") << QString() << 0 << "hello" << true << "hello" << 5 << "#cccccc";
    // The counter turns red on reaching 300, not only when something has been cut off.
    QTest::newRow("typed up to 300") << QString(299, 'a') << 299 << "a" << true << full << 300 << "red";
    QTest::newRow("the 301st typed character") << full << 300 << "b" << true << full << 300 << "red";
    // The surplus character is dropped where it was typed: the old text stays whole and the cursor
    // returns to 100.
    QTest::newRow("the 301st typed in the middle") << full << 100 << "b" << true << full << 100 << "red";
    // The three old characters are kept, which leaves 300 - 3 = 297 places for the pasted x. The
    // cursor ends behind them, at 1 + 297 = 298, with "bc" still following.
    QTest::newRow("long paste loses its own end") << "abc" << 1 << QString(400, 'x') << false
                                                << "a" + QString(297, 'x') + "bc" << 298 << "red";
}

void TstFeedbackPage::description_isCutAt300()
{
    QFETCH(QString, before);
    QFETCH(int, cursorAt);
    QFETCH(QString, input);
    QFETCH(bool, typed);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    QFETCH(QString, colour);

    openPage();
    auto* text = child<QTextEdit>();
    QVERIFY(text);
    text->setPlainText(before);
    // Setting the whole text puts the cursor at the start, so it is moved only afterwards.
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(cursorAt);
    text->setTextCursor(cursor);
    // Key clicks change the text one character at a time, whereas the insertion arrives as a
    // single large change; the limit has to hold for both.
    if (typed) {
        text->setFocus();
        QTest::keyClicks(text, input);
    } else {
        text->insertPlainText(input);
    }

    QCOMPARE(text->toPlainText(), after);
    QCOMPARE(text->textCursor().position(), cursorAfter);
    QLabel* counter = nullptr;
    for (QLabel* label : m_page->findChildren<QLabel*>()) {
        if (label->text().endsWith("/300"))
            counter = label;
    }
    QVERIFY(counter);
    QCOMPARE(counter->text(), QStringLiteral("%1/300").arg(after.size()));
    QVERIFY2(counter->styleSheet().contains("color:" + colour), qPrintable(counter->styleSheet()));
}

void TstFeedbackPage::submit_outcome_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("error");  // the error label's text
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::addColumn<bool>("sent");

    QTest::newRow("accepted") << "online" << "The picture froze." << "13800000001" << "" << "ID_FEEDBACK_SUBMIT" << true;
    QTest::newRow("accepted without contact") << "online" << "No sound." << "" << "" << "ID_FEEDBACK_SUBMIT" << true;
    // A refused request does reach the back end, so it counts as sent, but the page stays open
    // with the user's text.
    QTest::newRow("refused") << "refused" << "The picture froze." << "a@b.cd" << "" << "ID_SUBMIT_FAILED" << true;
    // Nothing is posted when offline; the notice comes from the program itself.
    QTest::newRow("offline") << "offline" << "The picture froze." << "" << ""
                             << "ID_SCENARIO_SPEAKER_NETWORKERROR" << false;
    QTest::newRow("no description") << "online" << "" << "12345" << "ID_INPUT_CONTENT" << "" << false;
    QTest::newRow("bad contact") << "online" << "The picture froze." << "01234" << "ID_CONTACT_FORMAT" << "" << false;
}

void TstFeedbackPage::submit_outcome()
{
    QFETCH(QString, situation);
    QFETCH(QString, description);
    QFETCH(QString, contact);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QFETCH(bool, sent);

    if (situation == "refused")
        QVERIFY(m_services.armFault(FeedbackApi, "refuse"));
    openPage();
    // Must follow openPage(), which reports the network as online.
    if (situation == "offline")
        setOnline(false);
    auto* text = child<QTextEdit>();
    auto* contactEdit = child<QLineEdit>();
    auto* submit = child<QPushButton>(QStringLiteral("submitBtn"));
    QVERIFY(text && contactEdit && submit);
    text->setPlainText(description);
    contactEdit->setText(contact);
    // The back end still holds the posts of earlier rows, so only those after this count belong to
    // this one.
    const int postsBefore = feedbackPosts().size();

    QElapsedTimer sinceClick;
    sinceClick.start();
    // Shares the clock started just before the click, so the time of the answer and the time of
    // closing can be subtracted.
    SignalMoment answer(sinceClick);
    QObject::connect(m_network->getHttpRequester()->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)),
                     &answer, SLOT(mark()));
    QTest::mouseClick(submit, Qt::LeftButton);
    if (!notice.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(noticeTexts(), QStringList{notice}, kAnswerMs);
    const bool accepted = notice == "ID_FEEDBACK_SUBMIT";
    if (accepted) {
        // Emptied and hidden at once, deleted 3000 ms after the answer.
        QCOMPARE(text->toPlainText(), QString());
        QCOMPARE(contactEdit->text(), QString());
        QVERIFY(!m_page->isVisible());
        // Without an answer the value would still be -1, and the delay computed below would mean
        // nothing.
        QVERIFY(answer.at() >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_page.isNull(), int(kCloseDelayMs + kLateMarginMs));
        const qint64 closedAfter = sinceClick.elapsed() - answer.at();
        // Allows the closing timer to fire up to 100 ms early.
        QVERIFY2(closedAfter >= kCloseDelayMs - 100, qPrintable(QString::number(closedAfter)));
    } else {
        // Gives an unwanted notice, a cleared field or a closing page half a second to show itself
        // before the state is checked.
        QTest::qWait(500);
        QVERIFY(m_page && m_page->isVisible());
        QCOMPARE(text->toPlainText(), description);
        QCOMPARE(contactEdit->text(), contact);
        if (notice.isEmpty())
            QCOMPARE(noticeTexts(), QStringList());
    }
    // After an accepted submit the page no longer exists, so there is no label to look at.
    if (m_page) {
        QLabel* errorLabel = nullptr;
        for (QLabel* label : m_page->findChildren<QLabel*>()) {
            // The label may be empty, so it is recognised by the start of its style sheet and not
            // by its text.
            if (label->styleSheet().startsWith("font-size: 14px;color:red"))
                errorLabel = label;
        }
        QVERIFY(errorLabel);
        QCOMPARE(errorLabel->text(), error);
    }

    const QList<QJsonObject> posts = feedbackPosts().mid(postsBefore);
    // Exactly one post is expected. The contact is sent even when empty, and uid is present but
    // empty.
    if (sent)
        QCOMPARE(posts, (QList<QJsonObject>{{{"feedback", description}, {"contact", contact}, {"uid", ""}}}));
    else
        QCOMPARE(posts, QList<QJsonObject>());
}

void TstFeedbackPage::errorLabel_clearedByAPressOnTheContact()
{
    openPage();
    auto* submit = child<QPushButton>(QStringLiteral("submitBtn"));
    auto* contactEdit = child<QLineEdit>();
    // The description is still empty, so this submit fails the local check and fills the error
    // label.
    QTest::mouseClick(submit, Qt::LeftButton);
    QLabel* errorLabel = nullptr;
    for (QLabel* label : m_page->findChildren<QLabel*>()) {
        if (label->text() == "ID_INPUT_CONTENT")
            errorLabel = label;
    }
    QVERIFY(errorLabel);
    // The press alone must clear the message; nothing is typed.
    QTest::mouseClick(contactEdit, Qt::LeftButton);
    QCOMPARE(errorLabel->text(), QString());
}

void TstFeedbackPage::screenshot()
{
    KcMenuFeedBackWgt* page = openPage();
    child<QTextEdit>()->setPlainText(QStringLiteral("The picture froze after ten minutes."));
    const QImage shot = PageShot::take(page, QStringLiteral("feedback-page.png"));
    QVERIFY(!shot.isNull());
    // The submit button in the product's blue; the text panel's grey border around white.
    auto* submit = child<QPushButton>(QStringLiteral("submitBtn"));
    // More than half of a 108 by 32 button has to be blue, that is over 1728 pixels, which leaves
    // room for the caption.
    QVERIFY(PageShot::pixelsLike(shot, PageShot::placeIn(page, submit), QColor("#2784FF")) > 108 * 32 / 2);
    auto* text = child<QTextEdit>();
    QVERIFY(PageShot::pixelsLike(shot, PageShot::placeIn(page, text), QColor("#666666")) > 20);
}

QTEST_MAIN(TstFeedbackPage)
#include "tst_feedbackpage.moc"
