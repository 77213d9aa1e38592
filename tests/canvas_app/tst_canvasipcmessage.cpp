/*
 * Feeds texts to KcCanvasIpcMessage and compares the id, the integer uid and the boolean isShow it
 * reports. classify_data() lists the inputs and classify() builds one message per row. A text
 * counts either as a bare id, matched exactly, or as a JSON object whose eventid names the
 * message, and an id known in one form is refused in the other. Whatever is not recognised gives
 * an empty id, and a missing or mistyped member reads as 0 or false.
 */
#include "kccanvasipcmessage.h"
#include "kccanvasipctexts.h"

#include <QtTest>

class TstCanvasIpcMessage : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
};

void TstCanvasIpcMessage::classify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id"); // empty: ignored
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("isShow");

    const QString close = QLatin1String(KcCanvasIpc::CloseNetCanvasTeacher);
    const QString open = QLatin1String(KcCanvasIpc::OpenVisualizerCanvas);
    const QString network = QLatin1String(KcCanvasIpc::NetworkChangedShowExit);
    QTest::newRow("bare id") << close << close << 0 << false;
    QTest::newRow("bare id, trailing blank") << close + QLatin1Char(' ') << QString() << 0 << false;
    QTest::newRow("bare id, other case") << close.toLower() << QString() << 0 << false;
    QTest::newRow("JSON id sent bare") << open << QString() << 0 << false;
    QTest::newRow("bare-only id as eventid") << QStringLiteral(R"({"eventid":"%1"})").arg(close) << QString() << 0 << false;
    QTest::newRow("empty object") << QStringLiteral("{}") << QString() << 0 << false;
    QTest::newRow("array") << QStringLiteral("[]") << QString() << 0 << false;
    QTest::newRow("JSON id with members") << QStringLiteral(R"({"eventid":"%1","uid":7})").arg(open) << open << 7 << false;
    QTest::newRow("indented JSON") << QStringLiteral("{\n    \"eventid\": \"%1\",\n    \"isShow\": true\n}\n").arg(network)
                                   << network << 0 << true;
    QTest::newRow("mistyped members") << QStringLiteral(R"({"eventid":"%1","uid":"7","isShow":"true"})").arg(network)
                                      << network << 0 << false;
    // 7.5 is a JSON number but no whole one, so it reads as 0 and is not cut down to 7.
    QTest::newRow("fractional uid") << QStringLiteral(R"({"eventid":"%1","uid":7.5})").arg(open) << open << 0 << false;
    // Members are read independently of the id: without a usable eventid the id is empty, yet uid
    // still gives 7.
    QTest::newRow("mistyped eventid") << QStringLiteral(R"({"eventid":7,"uid":7})") << QString() << 7 << false;
    QTest::newRow("no eventid") << QStringLiteral(R"({"uid":7})") << QString() << 7 << false;
    QTest::newRow("unknown id") << QStringLiteral("ID_SOMETHING_ELSE") << QString() << 0 << false;
}

void TstCanvasIpcMessage::classify()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(int, uid);
    QFETCH(bool, isShow);

    const KcCanvasIpcMessage message(text);
    QCOMPARE(message.id(), id);
    QCOMPARE(message.intMember(KcCanvasIpc::UidKey), uid);
    QCOMPARE(message.boolMember(KcCanvasIpc::IsShowKey), isShow);
}

QTEST_GUILESS_MAIN(TstCanvasIpcMessage)
#include "tst_canvasipcmessage.moc"
