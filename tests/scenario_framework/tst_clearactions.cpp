#include "whiteboarddoubles.h"

#include "ikcaction.h"
#include "kcactionmanager.h"
#include "kcscenarioactionsfactory.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

namespace {
const QString OwnUid = "200102";

// The three clear actions registered under their own ids, over one whiteboard.
struct Whiteboard
{
    // The body runs once all members are constructed, so the addresses handed out here belong to
    // live objects.
    Whiteboard()
    {
        actions.addAction(KcScenarioActionsFactory::getDeleteAllAction(&center, nullptr, &owner));
        actions.addAction(KcScenarioActionsFactory::getDeleteOtherAction(&center, nullptr, &owner));
        actions.addAction(KcScenarioActionsFactory::getDeleteOwnAction(&center, nullptr, &owner));
        center.controller = &controller;
        controller.canvas = &canvas;
        canvas.page = &page;
    }

    QObject owner;
    KcActionManager actions{nullptr, nullptr};
    QStringList log;
    RecordingEventCenter center{&log};
    StrokeControllerDouble controller{&log};
    WhiteboardCanvasDouble canvas;
    WhiteboardPageDouble page;
};

// {"m_type":"del_as"} becomes {"cmdarr":[{"m_type":"del_as"}]}.
QJsonObject batchOf(const QJsonObject& command)
{
    return QJsonObject{{"cmdarr", QJsonArray{command}}};
}
} // namespace

// Clearing the shared whiteboard: the command for the other classrooms, then the local clear.
class TstClearActions : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::instance()->setProperty("uid", OwnUid); }
    // Setting an invalid QVariant removes the dynamic property, so the uid does not outlast the
    // row.
    void cleanup() { QCoreApplication::instance()->setProperty("uid", QVariant()); }
    void clearPostsThenClearsHere_data();
    void clearPostsThenClearsHere();
    void nothingWithoutPage_data();
    void nothingWithoutPage();
};

void TstClearActions::clearPostsThenClearsHere_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("command");
    QTest::addColumn<QString>("localClear");

    // Clearing everything names no user. The other two commands carry the uid as a JSON number,
    // although the application property holds it as a string.
    QTest::newRow("all") << "ID_NET_DELETE_ALL" << "ID_TOOLBAR_CLEARALL" << QJsonObject{{"m_type", "del_as"}}
                         << "deleteAll()";
    QTest::newRow("other") << "ID_NET_DELETE_OTHER" << "ID_TOOLBAR_CLEAROTHER"
                           << QJsonObject{{"m_type", "del_os"}, {"uid", 200102}} << "deleteOthers(200102)";
    QTest::newRow("own") << "ID_NET_DELETE_OWN" << "ID_TOOLBAR_CLEAROWN"
                         << QJsonObject{{"m_type", "del_ss"}, {"uid", 200102}} << "deleteOwn(200102)";
}

void TstClearActions::clearPostsThenClearsHere()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(QJsonObject, command);
    QFETCH(QString, localClear);

    Whiteboard board;
    IKcAction* action = board.actions.getAction(id);
    QVERIFY(action);
    QCOMPARE(action->getAction()->text(), text);
    action->triggerAction();

    // Comparing the whole list checks the order too: the post comes before the local clear, and
    // neither happens twice.
    QCOMPARE(board.log, (QStringList{"postStrokeCommand", localClear}));
    QCOMPARE(board.center.posted, QList<QJsonObject>{batchOf(command)});
}

void TstClearActions::nothingWithoutPage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("missing");

    QTest::newRow("no stroke controller") << "ID_NET_DELETE_ALL" << "controller";
    QTest::newRow("no canvas") << "ID_NET_DELETE_OTHER" << "canvas";
    QTest::newRow("no current page") << "ID_NET_DELETE_OWN" << "page";
}

void TstClearActions::nothingWithoutPage()
{
    QFETCH(QString, id);
    QFETCH(QString, missing);

    Whiteboard board;
    if (missing == "controller")
        board.center.controller = nullptr;
    else if (missing == "canvas")
        board.controller.canvas = nullptr;
    else
        board.canvas.page = nullptr;
    board.actions.getAction(id)->triggerAction();

    // Posting and clearing both write to this log, so empty means the other classrooms were sent
    // nothing either.
    QVERIFY(board.log.isEmpty());
}

// Unlike QTEST_MAIN this creates no application object; the caller must have one, since init()
// uses it.
int runTstClearActions(int argc, char** argv)
{
    TstClearActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clearactions.moc"
