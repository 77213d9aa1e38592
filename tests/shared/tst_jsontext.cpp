#include "kcjsontext.h"

#include <QtTest>

// Outside JSON texts: a key given twice in one object is refused before Qt's parser sees it
// (Qt 5.15 leaks the earlier value when it is a non-empty object or array; the sanitized run's
// leak check catches a text that slips through); everything else parses as Qt parses it.
class TstJsonText : public QObject
{
    Q_OBJECT

private slots:
    void repeatedKeys_data();
    void repeatedKeys();
    void refusalReportsWhere();
};

void TstJsonText::repeatedKeys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("repeatedAt"); // -1: accepted

    QTest::newRow("plain object") << QByteArray(R"({"a":1,"b":{"c":[1,2]}})") << -1;
    // The fuzzing input that leaked: the first "cmdarr" holds a non-empty array.
    QTest::newRow("repeated key holding an array") << QByteArray(R"({"cmdarr":[1,2],"cmdarr":[3]})") << 16;
    QTest::newRow("repeated key holding an object") << QByteArray(R"({"p":{"x":1},"p":0})") << 13;
    QTest::newRow("repeated key in a nested object") << QByteArray(R"({"o":{"k":1,"k":2}})") << 12;
    QTest::newRow("repeated key in an array's object") << QByteArray(R"([{"k":1},{"k":1,"k":2}])") << 16;
    QTest::newRow("escaped spelling of the same key") << QByteArray(R"({"a":1,"\u0061":2})") << 7;
    QTest::newRow("surrogate pair against its UTF-8")
        << QByteArray("{\"\xf0\x9f\x98\x80\":1,\"\\ud83d\\ude00\":2}") << 10;
    QTest::newRow("same key in sibling objects") << QByteArray(R"([{"k":1},{"k":2}])") << -1;
    QTest::newRow("same key at two depths") << QByteArray(R"({"k":{"k":{"k":1}}})") << -1;
    QTest::newRow("key-like text in a value") << QByteArray(R"({"a":"\"a\":","b":["a","a"]})") << -1;
    QTest::newRow("escaped quote in a key") << QByteArray(R"({"a\"b":1,"a\"c":2})") << -1;
    QTest::newRow("malformed text") << QByteArray(R"({"a":1,"a")") << 7;
    QTest::newRow("not JSON") << QByteArray("\"\\") << -1;
}

void TstJsonText::repeatedKeys()
{
    QFETCH(QByteArray, text);
    QFETCH(int, repeatedAt);

    QCOMPARE(KcJsonText::repeatedKeyAt(text), repeatedAt);
    QJsonParseError ours{};
    QJsonParseError qts{};
    const QJsonDocument parsed = KcJsonText::parse(text, &ours);
    if (repeatedAt >= 0) {
        QVERIFY(parsed.isNull());
        QCOMPARE(ours.error, QJsonParseError::IllegalValue);
        return;
    }
    // Accepted texts give exactly what Qt's parser gives.
    const QJsonDocument expected = QJsonDocument::fromJson(text, &qts);
    QCOMPARE(parsed, expected);
    QCOMPARE(ours.error, qts.error);
}

void TstJsonText::refusalReportsWhere()
{
    QTest::ignoreMessage(QtWarningMsg, "refused a JSON text of 19 bytes: a key at offset 7 is given twice in one object");
    QJsonParseError error{};
    QVERIFY(KcJsonText::parse(R"({"a":1,"a":[1,2,3]})", &error).isNull());
    QCOMPARE(error.offset, 7);
}

QTEST_GUILESS_MAIN(TstJsonText)
#include "tst_jsontext.moc"
