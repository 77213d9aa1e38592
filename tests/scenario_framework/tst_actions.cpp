/*
 * Tests the custom action base class and the registry that maps ids to actions. Where a test has a
 * _data() function, that function fills a table and the test fetches the columns by name, so the
 * names in both must match. CountingController shows what the registry reports on registration,
 * and ProbeAction shows how many UIs are bound. The tests build their own actions and managers and
 * share no state. runTstActions() runs the class with the caller's arguments.
 */
#include "ikcframeuseractionscontroller.h"
#include "kcactionmanager.h"
#include "kcbasecustomaction.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Counts what the action manager tells the user-action controller.
class CountingController : public QObject, public IKcFrameUserActionsController
{
public:
    QObject* getObject() override { return this; }
    void reportUserAction(const QString&, const QVariantMap&) override {}
    void reportUserAction(const QString&) override {}
    // Keeps order and duplicates, so the list has one entry for each time the manager reported an
    // action.
    void watchAction(IKcAction* action) override { watched.append(action); }
    void setDefaultInfo(const QVariantMap&) override {}
    void setActionInfo(const QVariantMap&) override {}
    QString actionName(const QString&) override { return QString(); }
    int loadActionInfo(const QString&) override { return -1; }
    void setUserActionManager(IKcUserActionManager*) override {}

    QList<IKcAction*> watched;
};

// Exposes the bound-UI list of the base action.
class ProbeAction : public KcBaseCustomAction
{
public:
    using KcBaseCustomAction::KcBaseCustomAction;
    int boundUIs() const { return boundUICount(); }
};
} // namespace

// The action base and the registry that finds actions by id.
class TstActions : public QObject
{
    Q_OBJECT

private slots:
    void registeredActionsAreFoundAndTriggeredById_data();
    void registeredActionsAreFoundAndTriggeredById();
    void registrationIgnoresNullAndTellsTheController();
    void propertyInfoTakesRoutingMembers_data();
    void propertyInfoTakesRoutingMembers();
    void renamedActionStaysUnderItsRegisteredId();
    void baseTriggerWithJsonKeepsParametersAndEmitsTriggered();
    void resultAndBoundUIs();
    void metaObjectAnswersInterfaceAndProperties();
};

void TstActions::registeredActionsAreFoundAndTriggeredById_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<int>("expected"); // index into registered, -1 for none

    QTest::newRow("single") << QStringList{"ID_TEST"} << "ID_TEST" << 0;
    QTest::newRow("among several") << QStringList{"ID_A", "ID_B", "ID_C"} << "ID_B" << 1;
    // Index 2 and not 0: the third action has taken over the key of the first.
    QTest::newRow("duplicate id replaces the earlier one")
        << QStringList{"ID_SYSTEM_EXIT", "ID_OTHER", "ID_SYSTEM_EXIT"} << "ID_SYSTEM_EXIT" << 2;
    QTest::newRow("empty id is a key like any other") << QStringList{""} << "" << 0;
    QTest::newRow("unknown id") << QStringList{"ID_A"} << "ID_B" << -1;
    QTest::newRow("ids are case-sensitive") << QStringList{"id_a"} << "ID_A" << -1;
    QTest::newRow("nothing registered") << QStringList{} << "ID_A" << -1;
}

void TstActions::registeredActionsAreFoundAndTriggeredById()
{
    QFETCH(QStringList, registered);
    QFETCH(QString, lookup);
    QFETCH(int, expected);

    // Declared first and so destroyed last: the manager, a local object given the same owner, is
    // gone before owner deletes the actions.
    QObject owner;
    KcActionManager manager(nullptr, &owner);
    QList<KcBaseCustomAction*> actions;
    QList<QSignalSpy*> spies;
    for (const QString& id : registered) {
        auto* action = new KcBaseCustomAction(&owner);
        action->setID(id);
        actions.append(action);
        // The spy is attached before the manager sees the action, so a trigger during registration
        // would be counted as well. Spies cannot be copied, so the list holds pointers, freed by
        // qDeleteAll() below.
        spies.append(new QSignalSpy(action, &QAction::triggered));
        manager.addAction(action);
    }

    IKcAction* found = manager.getAction(lookup);
    if (expected < 0) {
        QVERIFY(!found);
    } else {
        QCOMPARE(found, static_cast<IKcAction*>(actions.at(expected)));
        found->triggerAction();
        // In the row "among several" three actions with expected 1 must give the counts 0, 1, 0:
        // the trigger reached the action found and no other.
        for (int i = 0; i < actions.size(); ++i)
            QCOMPARE(spies.at(i)->count(), i == expected ? 1 : 0);
        // A replaced action lives on with its parent and still reacts to its own trigger.
        for (int i = 0; i < expected; ++i) {
            // In the duplicate row this runs for indexes 0 and 1, so the replaced action and the
            // unrelated one both go from 0 signals to 1.
            actions.at(i)->triggerAction();
            QCOMPARE(spies.at(i)->count(), 1);
        }
    }
    qDeleteAll(spies);
}

void TstActions::registrationIgnoresNullAndTellsTheController()
{
    CountingController controller;
    KcActionManager manager(&controller, nullptr);
    // Null must be dropped before the controller is told, or watched would hold a null entry.
    manager.addAction(nullptr);
    QVERIFY(controller.watched.isEmpty());

    KcBaseCustomAction first(nullptr);
    first.setID("ID_A");
    KcBaseCustomAction second(nullptr);
    second.setID("ID_A");
    manager.addAction(&first);
    manager.addAction(&second);
    // Told of every registration, a replacing one included.
    QCOMPARE(controller.watched, (QList<IKcAction*>{&first, &second}));
    QCOMPARE(manager.getAction("ID_A"), static_cast<IKcAction*>(&second));

    // The manager owns nothing: deleting it leaves the actions alive.
    QPointer<KcBaseCustomAction> survivor = new KcBaseCustomAction(nullptr);
    {
        KcActionManager shortLived(nullptr, nullptr);
        shortLived.addAction(survivor.data());
    }
    // QPointer turns null when its object is deleted, so a pointer that is still set proves that
    // the manager's destructor left the action alone. The action has no parent, so the test
    // deletes it.
    QVERIFY(survivor);
    delete survivor.data();
}

void TstActions::propertyInfoTakesRoutingMembers_data()
{
    QTest::addColumn<QJsonObject>("info");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("from");

    QTest::newRow("no routing members") << QJsonObject{{"property", QJsonObject{{"uid", 3}}}}
                                        << "ID_START" << "" << "";
    // An empty eventid leaves the id as it was, and this does not keep the scenario beside it from
    // being taken.
    QTest::newRow("empty eventid, scenario given")
        << QJsonObject{{"eventid", ""}, {"scenario", "ID_SCENARIO_MAIN"}} << "ID_START"
        << "ID_SCENARIO_MAIN" << "";
    QTest::newRow("all three") << QJsonObject{{"eventid", "ID_NEW"}, {"scenario", "S"}, {"from", "ID_APP_PLEXROOM"}}
                               << "ID_NEW" << "S" << "ID_APP_PLEXROOM";
    // A number, a bool and an object are not converted to text. For eventid the empty result means
    // that the id stays ID_START.
    QTest::newRow("non-text members read as empty")
        << QJsonObject{{"eventid", 5}, {"scenario", true}, {"from", QJsonObject()}} << "ID_START" << "" << "";
}

void TstActions::propertyInfoTakesRoutingMembers()
{
    QFETCH(QJsonObject, info);
    QFETCH(QString, id);
    QFETCH(QString, scenario);
    QFETCH(QString, from);

    KcBaseCustomAction action(nullptr);
    action.setID("ID_START");
    action.setPropertyInfo(info);
    QCOMPARE(action.id(), id);
    QCOMPARE(action.scenario(), scenario);
    QCOMPARE(action.from(), from);
    // The whole object is kept, routing members included, and read the same through "PropertyInfo".
    QCOMPARE(action.propertyInfo(), info);
    QCOMPARE(action.property("PropertyInfo").toJsonObject(), info);
    QCOMPARE(action.property("ID").toString(), id);
}

void TstActions::renamedActionStaysUnderItsRegisteredId()
{
    KcActionManager manager(nullptr, nullptr);
    KcBaseCustomAction action(nullptr);
    action.setID("ID_OLD");
    manager.addAction(&action);
    // This changes the action's own id, while the manager keeps the key it saw in addAction().
    // Whoever looks the action up must go on using the old id.
    action.setPropertyInfo(QJsonObject{{"eventid", "ID_NEW"}});
    QCOMPARE(action.id(), QString("ID_NEW"));
    QCOMPARE(manager.getAction("ID_OLD"), static_cast<IKcAction*>(&action));
    QVERIFY(!manager.getAction("ID_NEW"));
}

void TstActions::baseTriggerWithJsonKeepsParametersAndEmitsTriggered()
{
    KcBaseCustomAction action(nullptr);
    const QJsonObject held{{"property", QJsonObject{{"uid", 1}}}};
    action.setPropertyInfo(held);
    QSignalSpy spy(&action, &QAction::triggered);
    // The action holds uid 1 and is triggered with uid 2. The base class emits the signal but does
    // not take over the new parameters, so uid 1 is still held afterwards.
    action.triggerAction(QJsonObject{{"property", QJsonObject{{"uid", 2}}}});
    QCOMPARE(spy.count(), 1);
    // The argument is the checked state, which is false for an action that is not checkable.
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(action.propertyInfo(), held);
}

void TstActions::resultAndBoundUIs()
{
    ProbeAction action(nullptr);
    // The stale member shows that isSucceed() overwrites its argument: before any result it
    // returns false and hands back an empty object, not the caller's old content.
    QJsonObject info{{"stale", true}};
    QVERIFY(!action.isSucceed(info));
    QCOMPARE(info, QJsonObject());

    action.notifySucceeInfo(QJsonObject{{"code", 0}});
    QVERIFY(action.isSucceed(info));
    QCOMPARE(info, (QJsonObject{{"code", 0}}));
    // The later notice wins: code 7 replaces code 0 and turns the answer to false.
    action.notifyErrorInfo(QJsonObject{{"code", 7}});
    QVERIFY(!action.isSucceed(info));
    QCOMPARE(info, (QJsonObject{{"code", 7}}));

    auto* ui = reinterpret_cast<IKcTestAutoUI*>(&info); // never dereferenced
    action.bindingUI(nullptr);
    QCOMPARE(action.boundUIs(), 0);
    action.bindingUI(ui);
    // Two bindings and one unbinding leave 1: the same UI is counted twice and an unbind takes
    // away a single entry. A list without duplicates would end at 0.
    action.bindingUI(ui);
    action.unBindingUI(ui);
    QCOMPARE(action.boundUIs(), 1);
    action.unBindingUI(nullptr);
    QCOMPARE(action.boundUIs(), 1);
}

void TstActions::metaObjectAnswersInterfaceAndProperties()
{
    KcBaseCustomAction action(nullptr);
    QObject* object = &action;
    // Both ways from a plain QObject to the interface, the cast and the lookup by name, must give
    // the same address as the static_cast, since the interface part need not start where the
    // object does.
    QCOMPARE(qobject_cast<IKcAction*>(object), static_cast<IKcAction*>(&action));
    QCOMPARE(object->qt_metacast("IKcAction"), static_cast<void*>(static_cast<IKcAction*>(&action)));
    QVERIFY(object->inherits("KcBaseCustomAction"));
    QCOMPARE(action.getAction(), static_cast<QAction*>(&action));

    // Every property is reachable by name, the canvas pointer included.
    auto* canvas = reinterpret_cast<IKcCanvas*>(&action); // never dereferenced
    // setProperty() returns true only for a property declared in the meta-object. An unknown name
    // would create a dynamic property and return false, so the return value tells the two apart.
    QVERIFY(object->setProperty("Canvas", QVariant::fromValue(canvas)));
    QCOMPARE(action.canvas(), canvas);
    QCOMPARE(object->property("Canvas").value<IKcCanvas*>(), canvas);
    QVERIFY(object->setProperty("Scenario", "ID_SCENARIO_MAIN"));
    QVERIFY(object->setProperty("From", "ID_APP_PLEXROOM"));
    QCOMPARE(action.scenario(), QString("ID_SCENARIO_MAIN"));
    QCOMPARE(action.from(), QString("ID_APP_PLEXROOM"));

    // Six forms of customTriggered reach the meta-object.
    const QMetaObject* meta = action.metaObject();
    // indexOfSignal() wants normalized signatures, without spaces or const references, and returns
    // -1 for a form it does not find.
    for (const char* signature : {"customTriggered(QVariantMap,bool)", "customTriggered(QVariantMap)",
                                  "customTriggered()", "customTriggered(QString,QVariantMap,bool)",
                                  "customTriggered(QString,QVariantMap)", "customTriggered(QString)"})
        QVERIFY2(meta->indexOfSignal(signature) >= 0, signature);
}

#include "tst_actions.moc"

int runTstActions(int argc, char** argv)
{
    TstActions test;
    // The result is 0 when the tests passed and another value otherwise.
    return QTest::qExec(&test, argc, argv);
}
