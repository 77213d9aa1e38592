/*
 * Registers four factory-made actions with a KcActionManager, triggers the one a data row names,
 * and checks that it merely stores its parameters. The recording scenario manager and classroom
 * must see no switch and no call.
 */
#include "recordingclassroommanager.h"
#include "recordingscenariomanager.h"

#include "ikcaction.h"
#include "kcactionmanager.h"
#include "kcscenarioactionsfactory.h"

#include <QtTest>

// Actions that keep what they are triggered with and do nothing else.
class TstParameterOnlyActions : public QObject
{
    Q_OBJECT

private slots:
    void triggerKeepsParametersOnly_data();
    void triggerKeepsParametersOnly();
};

void TstParameterOnlyActions::triggerKeepsParametersOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("windowState"); // invalid: the action has no such property

    QTest::newRow("window state") << "ID_SWITCH_WINDOWSTATE" << QVariant("maximized");
    QTest::newRow("video SD/HD") << "ID_VIDEO_SD_HD" << QVariant();
    QTest::newRow("check update") << "ID_CHECK_UPDATE" << QVariant();
    QTest::newRow("reservation") << "ID_SCENARIO_USERRESERVATION" << QVariant();
}

void TstParameterOnlyActions::triggerKeepsParametersOnly()
{
    QFETCH(QString, id);
    QFETCH(QVariant, windowState);

    QObject owner;
    RecordingScenarioManager scenarios;
    RecordingClassRoomManager classroom;
    KcActionManager actions(nullptr, nullptr);
    // The window-state action gets the address of this pointer, which stays null: triggering must
    // work with no current scenario.
    IKcScenario* current = nullptr;
    actions.addAction(KcScenarioActionsFactory::getSwitchWindowStateAction(&current, &owner));
    actions.addAction(KcScenarioActionsFactory::getVideoSDAction("ID_VIDEO_SD_HD", &scenarios, &owner));
    actions.addAction(KcScenarioActionsFactory::getAboutUpdateAction("ID_CHECK_UPDATE", &scenarios, &owner));
    actions.addAction(
        KcScenarioActionsFactory::getInvitationAction("ID_SCENARIO_USERRESERVATION", &actions, &classroom, &owner));
    IKcAction* action = actions.getAction(id);
    QVERIFY(action);

    // Routing members too are kept as they are, without renaming the action.
    const QJsonObject parameters{{"eventid", "ID_OTHER"}, {"scenario", "ID_SCENARIO_MAIN"}, {"state", "maximized"}};
    action->triggerAction(parameters);
    // A trigger without parameters must not wipe the stored ones, which are compared after it.
    action->triggerAction();

    QCOMPARE(action->propertyInfo(), parameters);
    // "ID_OTHER" or "ID_SCENARIO_MAIN" would show up in these two checks if the action took its
    // identity from the parameters.
    QCOMPARE(action->getObject()->property("ID").toString(), id);
    QCOMPARE(action->getObject()->property("Scenario").toString(), QString());
    // In the window-state row the "state" member reappears as this property. In the other rows
    // property() returns an invalid QVariant for the unknown name, equal to the row's value.
    QCOMPARE(action->getObject()->property("windowState"), windowState);
    QVERIFY(scenarios.switches().isEmpty());
    QVERIFY(classroom.calls().isEmpty());
}

int runTstParameterOnlyActions(int argc, char** argv)
{
    TstParameterOnlyActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_parameteronlyactions.moc"
