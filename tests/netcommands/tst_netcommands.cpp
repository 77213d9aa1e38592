// The net commands transfer with the engine's classroom manager between it and a recording event
// handler: the messages it builds, the size warning at the 8000-byte boundary, and the own-uid
// filter on receipt.
#include "kctestroots.h"
#include "recordingnethandler.h"

#include <ikcclassroommanager.h>
#include <kcenginefactory.h>
#include <kcnetcommandstransfor.h>
#include <kctoastwidget.h>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace {

// Takes a snapshot of the toasts on screen. sizeWarning() subtracts one snapshot from a later one,
// so a toast that was already up is not counted as the answer to the command just sent.
QSet<KcToastWidget*> shownToasts()
{
    QSet<KcToastWidget*> toasts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<KcToastWidget*>(widget); toast && toast->isVisible())
            toasts.insert(toast);
    }
    return toasts;
}

// Builds a stroke whose size can be set to the byte. An 'x' needs no JSON escape and takes one
// byte in UTF-8, so a padding of n makes the message text n bytes longer. With padding 0 the "pad"
// key is still written, so its name and quotes are already part of the measured base.
QJsonObject strokeCommand(int padding)
{
    return QJsonObject {
        {"cmdType", "KcCommandItemNew"},
        {"itemId", "{6d1c}"},
        {"points", "1,2;3,4"},
        {"pad", QString(padding, QLatin1Char('x'))},
    };
}

} // namespace

class TestNetCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        QCoreApplication::instance()->setProperty("uid", QStringLiteral("20"));
        QCoreApplication::instance()->setProperty("scalefactor", 1.0);
        QCoreApplication::instance()->setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        m_manager = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_manager);
        // Set before any test sends, because m_handler.m_sent is where the tests look for what
        // passed through the manager.
        m_manager->setEventHandler(&m_handler);
        m_transfor = new KcNetCommandsTransfor(m_manager, &m_handler);
        // Both objects live in the test's thread, so the lambda runs inside the emit and the tests
        // can read m_received on the next line without an event loop.
        connect(m_transfor, &KcNetCommandsTransfor::signalReceiveNetCommandInfo, this,
                [this](QJsonObject& command) { m_received.append(command); });
    }

    // Runs before each test function and each data row. The manager and the transfer are shared by
    // all of them, so the records are emptied here, and the uid goes back to 20 after rows that
    // signed in as 21 or 33.
    void init()
    {
        m_handler.m_sent.clear();
        m_received.clear();
        QCoreApplication::instance()->setProperty("uid", QStringLiteral("20"));
    }

    void interfaceCasts()
    {
        QObject* object = m_transfor->getObject();
        QCOMPARE(object, static_cast<QObject*>(m_transfor));
        // The interface has to be reachable through the plain QObject pointer, which works only if
        // the class lists it in Q_INTERFACES.
        QCOMPARE(qobject_cast<IKcNetCommandsTransfor*>(object), static_cast<IKcNetCommandsTransfor*>(m_transfor));
        QVERIFY(object->qt_metacast("com.zqt.deVidarIdoru.IKcNetCommandsTransfor/1.0"));
        QVERIFY(object->qt_metacast("IKcNetCommandsTransfor"));
        QVERIFY(m_transfor->reserved(nullptr));
        QVERIFY(m_transfor->parent() == nullptr);
    }

    void commandMessage_data()
    {
        QTest::addColumn<QString>("cmdType");
        QTest::addColumn<QString>("appUid");
        QTest::addColumn<QJsonValue>("eventId");
        QTest::newRow("new item") << "KcCommandItemNew" << "20" << QJsonValue("ID_WHITEBOARD_STROKE");
        QTest::newRow("pixel delete") << "KcCommandItemsPixelDelete" << "21" << QJsonValue("ID_WHITEBOARD_ERASER");
        QTest::newRow("items delete") << "KcCommandItemsDelete" << "20" << QJsonValue("ID_WHITEBOARD_ERASER");
        // QJsonObject::value() gives Undefined for a missing key, so this row expects a message
        // without "eventid" rather than one with an empty id.
        QTest::newRow("other type") << "KcCommandItemsMove" << "20" << QJsonValue(QJsonValue::Undefined);
    }

    // Sent through the classroom manager to the event handler as one classroom event message.
    void commandMessage()
    {
        QFETCH(QString, cmdType);
        QFETCH(QString, appUid);
        QFETCH(QJsonValue, eventId);
        // Changed after the transfer was built. The row with 21 passes only if the uid is read
        // when the command is sent.
        QCoreApplication::instance()->setProperty("uid", appUid);
        const QJsonObject command {{"cmdType", cmdType}, {"itemId", "{1}"}, {"animations", "[1,2]"}};
        m_transfor->sendNetCommand(command);
        QCOMPARE(m_handler.m_sent.size(), 1);
        const QJsonObject sent = m_handler.m_sent.first();
        QCOMPARE(sent.value("eventid"), eventId);
        QCOMPARE(sent.value("from").toString(), QStringLiteral("ID_APP_PLEXROOM"));
        QCOMPARE(sent.value("platform").toString(), QStringLiteral("windows"));
        // The application property holds the uid as text, but the message must carry a JSON
        // number: "21" goes out as 21.
        QVERIFY(sent.value("uid").isDouble());
        QCOMPARE(sent.value("uid").toInt(), appUid.toInt());
        QJsonObject property = command;
        // The command travels unchanged except for "animations", whose content is blanked while
        // the key stays: "[1,2]" becomes "".
        property.insert("animations", "");
        QCOMPARE(sent.value("property").toObject(), property);
        // "from", "platform", "uid" and "property" make four keys and "eventid" the fifth, so a
        // stray extra key fails here.
        QCOMPARE(sent.size(), eventId.isUndefined() ? 4 : 5);
    }

    void eventMessage_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QJsonObject>("property");
        QTest::newRow("start listener whiteboard")
            << QJsonObject {{"eventid", "ID_START_LISTENER_WHITEBOARD"}, {"initOpen", true}, {"slideID", "3"},
                            {"proportion", "0.75"}, {"extra", 1}}
            << QJsonObject {{"initOpen", true}, {"slideID", "3"}, {"proportion", "0.75"}};
        // Values of the wrong type fall back to the default of the expected type: "yes" becomes
        // false, the number 3 becomes "", and the absent "proportion" becomes "" too.
        QTest::newRow("start with wrong types")
            << QJsonObject {{"eventid", "ID_START_LISTENER_WHITEBOARD"}, {"initOpen", "yes"}, {"slideID", 3}}
            << QJsonObject {{"initOpen", false}, {"slideID", ""}, {"proportion", ""}};
        QTest::newRow("stop listener whiteboard")
            << QJsonObject {{"eventid", "ID_STOP_LISTENER_WHITEBOARD"}, {"initOpen", true}} << QJsonObject {};
    }

    void eventMessage()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QJsonObject, property);
        m_transfor->sendNetEvent(event);
        QCOMPARE(m_handler.m_sent.size(), 1);
        // Compared as a whole object, so an event message must carry no "uid", unlike a command
        // message.
        const QJsonObject expected {
            {"eventid", event.value("eventid")},
            {"from", "ID_APP_PLEXROOM"},
            {"platform", "windows"},
            {"property", property},
        };
        QCOMPARE(m_handler.m_sent.first(), expected);
    }

    void sizeWarning_data()
    {
        QTest::addColumn<int>("messageBytes");
        QTest::addColumn<bool>("warned");
        QTest::newRow("small") << 500 << false;
        QTest::newRow("8000 bytes") << 8000 << false;
        QTest::newRow("8001 bytes") << 8001 << true;
        QTest::newRow("far over") << 64000 << true;
    }

    // The indented text of the message as sent decides; an oversized command goes out all the same.
    void sizeWarning()
    {
        QFETCH(int, messageBytes);
        QFETCH(bool, warned);
        // This first send measures the message without padding. takeFirst() below removes it
        // again, so the size check after the second send still expects 1.
        m_transfor->sendNetCommand(strokeCommand(0));
        QCOMPARE(m_handler.m_sent.size(), 1);
        const int base = QJsonDocument(m_handler.m_sent.takeFirst()).toJson(QJsonDocument::Indented).size();
        // The padding must come out positive. If the base were 300 bytes, the 8001 row would pad
        // with 7701 characters.
        QVERIFY(messageBytes > base);

        const QSet<KcToastWidget*> before = shownToasts();
        m_transfor->sendNetCommand(strokeCommand(messageBytes - base));
        QCOMPARE(m_handler.m_sent.size(), 1);
        QCOMPARE(QJsonDocument(m_handler.m_sent.first()).toJson(QJsonDocument::Indented).size(), messageBytes);
        const QSet<KcToastWidget*> added = shownToasts() - before;
        QCOMPARE(added.size(), warned ? 1 : 0);
        if (warned) {
            const QRect screen = QGuiApplication::screens().first()->geometry();
            KcToastWidget* toast = *added.begin();
            // The toast's left edge lies 100 pixels left of the middle: on a screen of 1920 by
            // 1080 it is placed at (860, 540).
            QCOMPARE(toast->pos(), QPoint(screen.width() / 2 - 100, screen.height() / 2));
            QVERIFY(toast->parent() == nullptr);
            QLabel* label = toast->findChild<QLabel*>(QStringLiteral("myMid"));
            QCOMPARE(label->text(), QStringLiteral("ID_WHITEBORAD_WARNING"));
            // QPointer turns null when the object is deleted, so this waits for the toast to
            // delete itself and not merely to hide.
            QPointer<KcToastWidget> gone(toast);
            QTRY_VERIFY_WITH_TIMEOUT(!gone, 10000);
        }
    }

    void receipt_data()
    {
        QTest::addColumn<bool>("eraser");
        QTest::addColumn<QJsonValue>("senderUid");
        QTest::addColumn<QJsonValue>("property");
        QTest::addColumn<bool>("handedOn");
        const QJsonObject command {{"cmdType", "KcCommandItemNew"}, {"itemId", "{2}"}};
        QTest::newRow("stroke from another classroom") << false << QJsonValue(21) << QJsonValue(command) << true;
        QTest::newRow("eraser from another classroom") << true << QJsonValue(21) << QJsonValue(command) << true;
        QTest::newRow("own stroke") << false << QJsonValue(20) << QJsonValue(command) << false;
        QTest::newRow("own eraser") << true << QJsonValue(20) << QJsonValue(command) << false;
        QTest::newRow("own uid as text") << false << QJsonValue("20") << QJsonValue(command) << false;
        QTest::newRow("other uid as text") << false << QJsonValue("21") << QJsonValue(command) << true;
        // The sender is another uid, so the message is dropped for its property alone, which is
        // text and not an object.
        QTest::newRow("no command object") << false << QJsonValue(21) << QJsonValue("broken") << false;
    }

    void receipt()
    {
        QFETCH(bool, eraser);
        QFETCH(QJsonValue, senderUid);
        QFETCH(QJsonValue, property);
        QFETCH(bool, handedOn);
        const QJsonObject message {
            {"eventid", eraser ? "ID_WHITEBOARD_ERASER" : "ID_WHITEBOARD_STROKE"},
            {"from", "ID_APP_PLEXROOM"},
            {"platform", "windows"},
            {"uid", senderUid},
            {"property", property},
        };
        // The signals are emitted straight from the handler, as on a receipt. The event id in the
        // message matches the signal used.
        if (eraser)
            emit m_handler.signalNetCanvasEraser(message);
        else
            emit m_handler.signalNetCanvasNewStroke(message);
        QCOMPARE(m_received.size(), handedOn ? 1 : 0);
        if (handedOn)
            QCOMPARE(m_received.first(), property.toObject());
    }

    // The own uid is read again at each receipt: a sign-in in between counts.
    void receiptFollowsUidChange()
    {
        // Sender 33 passes while the own uid is 20 and is dropped once it is 33; the count stays
        // at 1 because m_received is not cleared in between. An empty property object still counts
        // as a command.
        const QJsonObject message {{"eventid", "ID_WHITEBOARD_STROKE"}, {"uid", 33}, {"property", QJsonObject {}}};
        emit m_handler.signalNetCanvasNewStroke(message);
        QCOMPARE(m_received.size(), 1);
        QCoreApplication::instance()->setProperty("uid", QStringLiteral("33"));
        emit m_handler.signalNetCanvasNewStroke(message);
        QCOMPARE(m_received.size(), 1);
    }

private:
    // Declared first, so the roots exist before the other members and are destroyed after them.
    KcTestRoots m_roots;
    RecordingNetHandler m_handler;
    IKcClassRoomManager* m_manager = nullptr;
    KcNetCommandsTransfor* m_transfor = nullptr;
    QList<QJsonObject> m_received;
};

QTEST_MAIN(TestNetCommands)
#include "tst_netcommands.moc"
