/*
 * Follows a user action from its activation to the report that reaches a recording sink. An ini
 * file in the program folder fills the controller's table of ids and names, and the action manager
 * consults the controller when an action is added. The order therefore matters: the table is
 * loaded first, the action gets its id next and is registered last. Each test gets a fresh
 * controller, manager and sink, and the files are removed afterwards.
 */
#include "fakeloginmanager.h"
#include "fakenetworkmanager.h"
#include "recordinguseractionmanager.h"
#include "recordingscenariomanager.h"

#include "ikcframeuseractionscontroller.h"
#include "kcactionmanager.h"
#include "kcbasecustomaction.h"
#include "kcscenarioactionsfactory.h"
#include "kcslatecorefactory.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

namespace {
const char* const MainFile = "useractioninfo.ini";
const char* const ExtraFile = "useractioninfo-extra.ini";

// The controller is given bare file names and looks in the program folder, so the test files have
// to be written there.
QString inProgramFolder(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() returns the number of bytes taken, or -1 on an error, so a partial write counts as a
    // failure too.
    return file.write(text) == text.size();
}
} // namespace

// The user-action log: "useractioninfo.ini" decides which actions are reported and under what name.
class TstUserActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void watchedActionsAreReported_data();
    void watchedActionsAreReported();
    void loadingReportsWhatTheFileGave();
    void customTriggerIsReportedUnderItsId();
    void defaultInfoMergesUnderReportInfo();
    void setActionInfoReplacesTheWatchList();
    void switchActionActivatedByTheUserIsReportedAndSwitches();

private:
    // Not a child of m_owner, unlike the controller, and therefore deleted on its own.
    RecordingUserActionManager* m_sink = nullptr;
    IKcFrameUserActionsController* m_controller = nullptr;
    KcActionManager* m_actions = nullptr;
    QObject* m_owner = nullptr;
};

void TstUserActions::init()
{
    // The first three keys lie outside any section and are known by their plain ids. The one under
    // [Window] is known as "Window/ID_MINIMIZE".
    QVERIFY(writeFile(inProgramFolder(MainFile),
                      "ID_SYSTEM_EXIT=exit the program\n"
                      "ID_SCENARIO_USERRESERVATION=invite\n"
                      "ID_SCENARIO_MAIN=home\n"
                      "[Window]\n"
                      "ID_MINIMIZE=minimize\n"));
    m_owner = new QObject;
    m_sink = new RecordingUserActionManager;
    m_controller = KcSlatecoreFactory::getFrameUserActionController(nullptr, m_owner);
    QVERIFY(m_controller);
    QCOMPARE(m_controller->getObject()->parent(), m_owner);
    // 0 means loaded; a failure gives -1.
    QCOMPARE(m_controller->loadActionInfo(MainFile), 0);
    m_controller->setUserActionManager(m_sink);
    m_actions = new KcActionManager(m_controller, m_owner);
}

void TstUserActions::cleanup()
{
    // The owner goes first and takes the controller with it, so the controller never holds a
    // pointer to a deleted sink.
    delete m_owner;
    delete m_sink;
    QFile::remove(inProgramFolder(MainFile));
    QFile::remove(inProgramFolder(ExtraFile));
}

void TstUserActions::watchedActionsAreReported_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QJsonObject>("propertyInfo");
    QTest::addColumn<int>("registrations");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("report");
    QTest::addColumn<int>("reports");

    // An action with no parameters of its own is reported as {"type": its id}.
    QTest::newRow("plain parameters report the type")
        << "ID_SYSTEM_EXIT" << QJsonObject() << 1 << "exit the program"
        << QJsonObject{{"type", "ID_SYSTEM_EXIT"}} << 1;
    // Parameters carrying an "eventid" replace the {"type": ...} form and go out unchanged,
    // members unknown to the log included.
    const QJsonObject event{{"eventid", "ID_SCENARIO_USERRESERVATION"},
                            {"property", QJsonObject{{"uid", 1002}}},
                            {"extra", "kept"}};
    QTest::newRow("event parameters are reported whole")
        << "ID_SCENARIO_USERRESERVATION" << event << 1 << "invite" << event << 1;
    // Each registration connects the action again, so one activation gives two reports.
    QTest::newRow("registered twice, reported twice")
        << "ID_SYSTEM_EXIT" << QJsonObject() << 2 << "exit the program"
        << QJsonObject{{"type", "ID_SYSTEM_EXIT"}} << 2;
    // With 0 reports expected, the name and report columns are never compared.
    QTest::newRow("id not in the file") << "ID_TEST" << QJsonObject() << 1 << "" << QJsonObject() << 0;
    // The plain id "ID_MINIMIZE" differs from the stored "Window/ID_MINIMIZE", so the action is
    // not watched.
    QTest::newRow("key inside a section matches nothing")
        << "ID_MINIMIZE" << QJsonObject() << 1 << "" << QJsonObject() << 0;
}

void TstUserActions::watchedActionsAreReported()
{
    QFETCH(QString, id);
    QFETCH(QJsonObject, propertyInfo);
    QFETCH(int, registrations);
    QFETCH(QString, name);
    QFETCH(QJsonObject, report);
    QFETCH(int, reports);

    auto* action = new KcBaseCustomAction(m_owner);
    // The id has to be set before addAction, which uses it to decide whether the action is
    // watched.
    action->setID(id);
    action->setPropertyInfo(propertyInfo);
    for (int i = 0; i < registrations; ++i)
        m_actions->addAction(action);

    // What a widget does when the user picks the action.
    action->activate(QAction::Trigger);

    // The count is checked first, since the loop below would pass on an empty list.
    QCOMPARE(m_sink->reports().size(), reports);
    for (const auto& sent : m_sink->reports()) {
        QCOMPARE(sent.first, name);
        QCOMPARE(sent.second, report);
    }
}

void TstUserActions::loadingReportsWhatTheFileGave()
{
    QCOMPARE(m_controller->actionName("ID_SYSTEM_EXIT"), QString("exit the program"));
    QCOMPARE(m_controller->actionName("Window/ID_MINIMIZE"), QString("minimize"));
    QCOMPARE(m_controller->actionName("ID_TEST"), QString());

    // An empty name and a missing file are refused alike.
    QCOMPARE(m_controller->loadActionInfo(QString()), -1);
    QCOMPARE(m_controller->loadActionInfo("no-such-useractioninfo.ini"), -1);
    // A failed load changes nothing.
    QCOMPARE(m_controller->actionName("ID_SCENARIO_MAIN"), QString("home"));

    // A second file adds to the first; a key in both takes the later name.
    QVERIFY(writeFile(inProgramFolder(ExtraFile), "ID_TEST=audio test\nID_SCENARIO_MAIN=home page\n"));
    QCOMPARE(m_controller->loadActionInfo(ExtraFile), 0);
    QCOMPARE(m_controller->actionName("ID_SYSTEM_EXIT"), QString("exit the program"));
    QCOMPARE(m_controller->actionName("ID_TEST"), QString("audio test"));
    QCOMPARE(m_controller->actionName("ID_SCENARIO_MAIN"), QString("home page"));

    // "ID_TEST" is not in the main file. It is watched here only because the second file was
    // loaded before this action was registered.
    auto* test = new KcBaseCustomAction(m_owner);
    test->setID("ID_TEST");
    m_actions->addAction(test);
    test->triggerAction();
    QCOMPARE(m_sink->reports().size(), 1);
    QCOMPARE(m_sink->reports().at(0).first, QString("audio test"));
}

void TstUserActions::customTriggerIsReportedUnderItsId()
{
    auto* action = new KcBaseCustomAction(m_owner);
    action->setID("ID_SYSTEM_EXIT");
    m_actions->addAction(action);

    // The signal's own id becomes the reported name, not "exit the program" from the table, and
    // the map becomes the report's content.
    emit action->customTriggered(QString("ID_CUSTOM"), QVariantMap{{"reason", "button"}}, true);
    QCOMPARE(m_sink->reports().size(), 1);
    QCOMPARE(m_sink->reports().at(0).first, QString("ID_CUSTOM"));
    QCOMPARE(m_sink->reports().at(0).second, (QJsonObject{{"reason", "button"}}));
}

void TstUserActions::defaultInfoMergesUnderReportInfo()
{
    m_controller->setDefaultInfo(QVariantMap{{"school", "north"}, {"room", "default"}});
    // Defaults fill in what the report lacks, and the report's own value wins: "school" stays
    // "north" while "room" turns from "default" into "B12".
    m_controller->reportUserAction("named", QVariantMap{{"room", "B12"}});
    m_controller->reportUserAction("bare");
    QCOMPARE(m_sink->reports().size(), 2);
    QCOMPARE(m_sink->reports().at(0).second, (QJsonObject{{"school", "north"}, {"room", "B12"}}));
    QCOMPARE(m_sink->reports().at(1).first, QString("bare"));
    // A report without any info gets no defaults either and stays empty.
    QCOMPARE(m_sink->reports().at(1).second, QJsonObject());

    // Without a sink reports are dropped.
    m_controller->setUserActionManager(nullptr);
    m_controller->reportUserAction("dropped", QVariantMap{{"a", 1}});
    // Still the two reports from before.
    QCOMPARE(m_sink->reports().size(), 2);
}

void TstUserActions::setActionInfoReplacesTheWatchList()
{
    auto* before = new KcBaseCustomAction(m_owner);
    before->setID("ID_SYSTEM_EXIT");
    m_actions->addAction(before);

    // Unlike loading a second file, this discards the old entries; an empty map leaves nothing to
    // watch.
    m_controller->setActionInfo(QVariantMap());
    auto* after = new KcBaseCustomAction(m_owner);
    after->setID("ID_SYSTEM_EXIT");
    m_actions->addAction(after);
    QCOMPARE(m_controller->actionName("ID_SYSTEM_EXIT"), QString());

    // Registered after the table was emptied, so it was never connected to the log.
    after->triggerAction();
    QCOMPARE(m_sink->reports().size(), 0);
    // The connection made before stays; the name is gone with the table.
    before->triggerAction();
    QCOMPARE(m_sink->reports().size(), 1);
    // The name is looked up when the report is made, not when the action was registered, so it
    // comes out empty now.
    QCOMPARE(m_sink->reports().at(0).first, QString());
}

void TstUserActions::switchActionActivatedByTheUserIsReportedAndSwitches()
{
    RecordingScenarioManager scenarios;
    IKcAction* home = KcScenarioActionsFactory::getSwitchScenarioAction("ID_SCENARIO_MAIN", &scenarios, m_owner);
    // The main file names this id "home", so the action is watched from here on.
    m_actions->addAction(home);

    // Run through the interface, the action does its work without telling the log.
    home->triggerAction(QJsonObject{{"kickoff", false}});
    QCOMPARE(scenarios.switches().size(), 1);
    QCOMPARE(m_sink->reports().size(), 0);

    // Activated as a QAction (a menu, a button), it is reported and still switches.
    home->getAction()->activate(QAction::Trigger);
    // Both counts run on from the first trigger: the second switch makes 2, while this is the
    // first report.
    QCOMPARE(scenarios.switches().size(), 2);
    QCOMPARE(m_sink->reports().size(), 1);
    QCOMPARE(m_sink->reports().at(0).first, QString("home"));
    // The "kickoff" member of the earlier trigger is not part of the report.
    QCOMPARE(m_sink->reports().at(0).second, (QJsonObject{{"type", "ID_SCENARIO_MAIN"}}));
}

#include "tst_useractions.moc"

int runTstUserActions(int argc, char** argv)
{
    TstUserActions test;
    return QTest::qExec(&test, argc, argv);
}
