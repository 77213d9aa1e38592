/*
 * Exercises a shared-memory list of byte records that one object appends to and another empties in
 * one take. The layout the tests pin down starts at offset 0: a 4-byte little-endian length, the
 * text, then the next length, with a zero length as end mark. Typically one KcStrokeSegment is
 * opened on a fresh folder and appends, a second one on the same folder takes, and RawView
 * inspects or damages the bytes in between. The batch tests need no segment: they only turn a
 * record's JSON text into objects.
 */
#include "kcstrokesegment.h"
#include "kctestroots.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedMemory>
#include <QtEndian>
#include <QtTest>

#include <climits>
#include <cstring>
#include <memory>


namespace {

constexpr int SmallSize = 4096;

QByteArray record(int bytes, char fill = 'a')
{
    return QByteArray(bytes, fill);
}

// The segment's bytes as another process sees them, for laying out records by hand.
class RawView
{
public:
    // Attaches without creating, so a writer must have opened the segment of this folder first.
    // The accessors below need that attach to have succeeded.
    explicit RawView(const QString& folder)
    {
        m_memory.setNativeKey(KcStrokeSegment::nativeKeyIn(folder));
        m_memory.attach();
    }
    bool isAttached() const { return m_memory.isAttached(); }
    int size() const { return m_memory.size(); }
    // The offset counts bytes from the start of the segment and need not be a multiple of four:
    // behind a 2-byte text the next length sits at 6. No lock is taken, so call this between
    // appends and takes, not during them.
    qint32 length(int offset) const
    {
        return qFromLittleEndian<qint32>(static_cast<const uchar*>(m_memory.constData()) + offset);
    }
    void setLength(int offset, qint32 value) { qToLittleEndian<qint32>(value, static_cast<uchar*>(m_memory.data()) + offset); }
    // Copies without a bounds check; the caller keeps offset plus size within the segment.
    void setBytes(int offset, const QByteArray& bytes) { std::memcpy(static_cast<char*>(m_memory.data()) + offset, bytes.constData(), size_t(bytes.size())); }

private:
    QSharedMemory m_memory;
};

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. init and cleanup run around every row, not just around every function.
class TstStrokeSegment : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void recordThatDoesNotFit_data();
    void recordThatDoesNotFit();
    void malformedLengthsRejected_data();
    void malformedLengthsRejected();
    void writerCutsMalformedChain();
    void cachedEndAcrossTakes();
    void openDiscardsEarlierRun();
    void foldersKeepSegmentsApart();
    void batchesOfRecord_data();
    void batchesOfRecord();

private:
    QString m_folder;
    KcTestRoots m_roots;
    // One object serves the whole run, so this count keeps growing and no two rows share a folder
    // name.
    int m_case = 0;
};

void TstStrokeSegment::init()
{
    // A failed check here makes QtTest skip the test body, so the tests can rely on m_folder
    // existing.
    QVERIFY(m_roots.isValid());
    // A folder per case: each starts from a segment of its own.
    m_folder = QDir(m_roots.runtimeDir()).filePath(QStringLiteral("case%1").arg(++m_case));
    QVERIFY(QDir().mkpath(m_folder));
}

void TstStrokeSegment::cleanup()
{
    m_folder.clear();
}

void TstStrokeSegment::roundTrip_data()
{
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::newRow("one record") << QList<QByteArray>{R"({"jsonarray":[{"cmdarr":[{"m_type":"D","x":1,"y":2}],"widthScale":0.5,"heightScale":2}]})"};
    QTest::newRow("empty batch list") << QList<QByteArray>{R"({"jsonarray":[]})"};
    // Framed by the byte count, not the character count.
    QTest::newRow("multi-byte text") << QList<QByteArray>{QStringLiteral("{\"jsonarray\":[{\"t\":\"\u4e2d\u6587\u7b14\u8ff9\"}]}").toUtf8()};
    // The texts need not be JSON: append stores bytes as given and does not parse them.
    QTest::newRow("three in order") << QList<QByteArray>{"first", record(1000, 'b'), "third"};
}

void TstStrokeSegment::roundTrip()
{
    QFETCH(QList<QByteArray>, records);
    KcStrokeSegment writer(m_folder);
    QVERIFY(writer.open());
    QCOMPARE(writer.size(), KcStrokeSegment::DefaultSize);
    for (const QByteArray& text : records)
        QCOMPARE(writer.append(text), KcStrokeSegment::AppendResult::Appended);

    // The reader never calls open(), which would discard the waiting records. takeAll attaches by
    // itself and lets go again before returning.
    KcStrokeSegment reader(m_folder);
    QCOMPARE(reader.takeAll(), records);
    QVERIFY(!reader.isAttached());
    // The first read emptied the list: a second notice finds nothing.
    QCOMPARE(reader.takeAll(), QList<QByteArray>());
    // And the writer goes on from the empty list.
    QCOMPARE(writer.append("again"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(reader.takeAll(), QList<QByteArray>{"again"});
}

void TstStrokeSegment::recordThatDoesNotFit_data()
{
    QTest::addColumn<int>("segmentSize");
    QTest::addColumn<QList<int>>("waiting");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("fits");

    // Length, text and the end mark behind it must all lie within the segment.
    QTest::newRow("exactly fills the segment") << SmallSize << QList<int>{} << SmallSize - 8 << true;
    // A lone record costs 8 bytes beyond its text, 4 for its length and 4 for the end mark. With
    // 4096 bytes, 4088 is the largest text that fits and 4089 is refused.
    QTest::newRow("one byte too many") << SmallSize << QList<int>{} << SmallSize - 7 << false;
    QTest::newRow("behind waiting records") << SmallSize << QList<int>{3000} << 1089 << false;
    // The waiting record takes 4 + 3000 = 3004 bytes and leaves 1092. Less the 8 bytes of framing,
    // 1084 is the exact limit here.
    QTest::newRow("fits behind waiting records") << SmallSize << QList<int>{3000} << 1084 << true;
    QTest::newRow("larger than the segment") << SmallSize << QList<int>{10} << 2 * SmallSize << false;
    QTest::newRow("10 MiB record in the 10 MiB segment") << KcStrokeSegment::DefaultSize << QList<int>{100}
                                                         << KcStrokeSegment::DefaultSize << false;
    // A zero length is the end mark, so an empty text cannot be stored as a record. It has a
    // result of its own, Empty, even though there is room.
    QTest::newRow("empty text") << SmallSize << QList<int>{10} << 0 << false;
}

void TstStrokeSegment::recordThatDoesNotFit()
{
    QFETCH(int, segmentSize);
    QFETCH(QList<int>, waiting);
    QFETCH(int, bytes);
    QFETCH(bool, fits);

    KcStrokeSegment writer(m_folder, segmentSize);
    QVERIFY(writer.open());
    QList<QByteArray> expected;
    for (int size : waiting) {
        // Waiting records and the new one use different fill letters, so a mix-up shows in the
        // comparison.
        expected.append(record(size, 'w'));
        QCOMPARE(writer.append(expected.last()), KcStrokeSegment::AppendResult::Appended);
    }
    const KcStrokeSegment::AppendResult result = writer.append(record(bytes, 'n'));
    if (fits) {
        QCOMPARE(result, KcStrokeSegment::AppendResult::Appended);
        expected.append(record(bytes, 'n'));
    } else {
        QCOMPARE(result, bytes == 0 ? KcStrokeSegment::AppendResult::Empty : KcStrokeSegment::AppendResult::TooLarge);
    }
    // A dropped record leaves the list as it was, and later records still go in.
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), expected);
    QCOMPARE(writer.append("after"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), QList<QByteArray>{"after"});
}

void TstStrokeSegment::malformedLengthsRejected_data()
{
    QTest::addColumn<QList<qint32>>("lengths"); // laid out one after the other, texts of 'x'
    QTest::addColumn<QList<QByteArray>>("taken");

    // The room behind the first length field: 4092 bytes.
    const qint32 bodySize = SmallSize - 4;
    QTest::newRow("negative first length") << QList<qint32>{-5} << QList<QByteArray>{};
    QTest::newRow("first length beyond the end") << QList<qint32>{SmallSize} << QList<QByteArray>{};
    // Adding the 4 bytes of the length field to this value overflows a 32-bit int, so it catches a
    // bounds check that sums before comparing.
    QTest::newRow("huge length") << QList<qint32>{INT_MAX} << QList<QByteArray>{};
    QTest::newRow("second length negative") << QList<qint32>{3, INT_MIN} << QList<QByteArray>{"xxx"};
    // The first record ends at 4 + 3 = 7 and the second text would start at 11, leaving 4085
    // bytes. This length is 4086.
    QTest::newRow("second length one past the end") << QList<qint32>{3, bodySize - 7 + 1} << QList<QByteArray>{"xxx"};
    // In bounds but with no room for an end mark: the record is whole, the read stops behind it.
    QTest::newRow("record up to the end, no end mark") << QList<qint32>{bodySize} << QList<QByteArray>{record(bodySize, 'x')};
}

void TstStrokeSegment::malformedLengthsRejected()
{
    QFETCH(QList<qint32>, lengths);
    QFETCH(QList<QByteArray>, taken);

    KcStrokeSegment writer(m_folder, SmallSize);
    QVERIFY(writer.open());
    // Gives the writer an end to remember, offset 10, which the hand-made records below make
    // stale.
    QVERIFY(writer.append("cached") == KcStrokeSegment::AppendResult::Appended);
    RawView raw(m_folder);
    QVERIFY(raw.isAttached());
    int offset = 0;
    for (qint32 length : lengths) {
        raw.setLength(offset, length);
        // A bad length ends the layout: its text is not written, since it could run outside the
        // segment. A length that reaches exactly to the end still passes and gets its text.
        if (length <= 0 || length > SmallSize - offset - 4)
            break;
        raw.setBytes(offset + 4, record(length, 'x'));
        offset += 4 + length;
    }

    KcStrokeSegment reader(m_folder);
    QCOMPARE(reader.takeAll(), taken);
    // The take resets the list even when it stopped at a bad length; otherwise the same bytes
    // would be read again on the next take.
    QCOMPARE(raw.length(0), 0);
    QCOMPARE(reader.takeAll(), QList<QByteArray>());
    // No harm done: both a writer that remembers the end and a new one start over cleanly.
    QCOMPARE(writer.append("one"), KcStrokeSegment::AppendResult::Appended);
    // Not opened on purpose, as open() would throw away "one". Its append has to find the end by
    // itself.
    KcStrokeSegment newWriter(m_folder, SmallSize);
    QCOMPARE(newWriter.append("two"), KcStrokeSegment::AppendResult::Appended);
    // The extra parentheses keep the preprocessor from splitting the list at its comma into two
    // macro arguments.
    QCOMPARE(reader.takeAll(), (QList<QByteArray>{"one", "two"}));
}

void TstStrokeSegment::writerCutsMalformedChain()
{
    KcStrokeSegment first(m_folder, SmallSize);
    QVERIFY(first.open());
    QVERIFY(first.append("good") == KcStrokeSegment::AppendResult::Appended);
    QVERIFY(first.append("bad") == KcStrokeSegment::AppendResult::Appended);
    RawView raw(m_folder);
    // "good" fills offsets 0 to 7, so 8 is where the length of "bad" lies. The new value, 8192,
    // points far outside the segment.
    raw.setLength(8, SmallSize * 2);

    // A writer without a remembered end walks the records and cuts the list at the bad one.
    KcStrokeSegment second(m_folder, SmallSize);
    QCOMPARE(second.append("next"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), (QList<QByteArray>{"good", "next"}));
}

void TstStrokeSegment::cachedEndAcrossTakes()
{
    KcStrokeSegment writer(m_folder);
    QVERIFY(writer.open());
    KcStrokeSegment reader(m_folder);

    QCOMPARE(writer.append("a1"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(writer.append("b22"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(reader.takeAll(), (QList<QByteArray>{"a1", "b22"}));

    // Same first length as before the take: the old bytes behind the new record must not count.
    QCOMPARE(writer.append("c1"), KcStrokeSegment::AppendResult::Appended);
    RawView raw(m_folder);
    QCOMPARE(raw.length(0), 2);
    // "b22" had its length, 3, at offset 6. Without a fresh end mark there, the next take would
    // return "c1" and then "b22" a second time.
    QCOMPARE(raw.length(6), 0);
    QCOMPARE(reader.takeAll(), QList<QByteArray>{"c1"});

    // Many appends between takes, each found at the end of the one before.
    QList<QByteArray> expected;
    for (int i = 0; i < 500; ++i) {
        // The leading number makes each text unique and the fill varies the length from 1 to 37,
        // so a lost, repeated or misplaced record shows.
        expected.append(QByteArray::number(i) + record(i % 37 + 1, 'r'));
        QCOMPARE(writer.append(expected.last()), KcStrokeSegment::AppendResult::Appended);
        // Takes fall after i = 99, 199 and so on up to 499, so the list is empty again when the
        // loop ends.
        if (i % 100 == 99) {
            QCOMPARE(reader.takeAll(), expected);
            expected.clear();
        }
    }

    // Someone else appended behind the remembered end: the writer notices and walks.
    QCOMPARE(writer.append("mine"), KcStrokeSegment::AppendResult::Appended);
    // "mine" ends at offset 8, where the writer left its end mark. This append puts the length 6
    // there, so writing at the remembered end would overwrite "theirs".
    KcStrokeSegment other(m_folder);
    QCOMPARE(other.append("theirs"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(writer.append("mine again"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(reader.takeAll(), (QList<QByteArray>{"mine", "theirs", "mine again"}));
}

void TstStrokeSegment::openDiscardsEarlierRun()
{
    // Still in scope when the second object opens, so the old segment and its record are there to
    // be found.
    KcStrokeSegment earlier(m_folder);
    QVERIFY(earlier.open());
    QVERIFY(earlier.append("left over") == KcStrokeSegment::AppendResult::Appended);

    KcStrokeSegment writer(m_folder);
    QVERIFY(writer.open());
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), QList<QByteArray>());
    QCOMPARE(writer.append("fresh"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), QList<QByteArray>{"fresh"});
}

void TstStrokeSegment::foldersKeepSegmentsApart()
{
    // The two paths share a long prefix, so the key has to depend on the whole path.
    const QString otherFolder = m_folder + QStringLiteral("-other");
    QVERIFY(QDir().mkpath(otherFolder));
    KcStrokeSegment mine(m_folder);
    KcStrokeSegment theirs(otherFolder);
    QVERIFY(mine.open());
    QVERIFY(theirs.open());
    QVERIFY(mine.nativeKey() != theirs.nativeKey());
    QCOMPARE(mine.append("mine"), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(KcStrokeSegment(otherFolder).takeAll(), QList<QByteArray>());
    QCOMPARE(KcStrokeSegment(m_folder).takeAll(), QList<QByteArray>{"mine"});

    // No folder, no segment: nothing is written and nothing read.
    KcStrokeSegment none{QString()};
    // The object above is built with braces because none(QString()) would declare a function.
    QVERIFY(!none.open());
    QCOMPARE(none.append("x"), KcStrokeSegment::AppendResult::NoSegment);
    QCOMPARE(none.takeAll(), QList<QByteArray>());
}

void TstStrokeSegment::batchesOfRecord_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("batches"); // compact JSON of each batch

    QTest::newRow("two batches") << QByteArray(R"({"jsonarray":[{"cmdarr":[],"widthScale":1},{"cmdarr":[{"x":1}]}]})")
                                 << QStringList{R"({"cmdarr":[],"widthScale":1})", R"({"cmdarr":[{"x":1}]})"};
    QTest::newRow("empty list") << QByteArray(R"({"jsonarray":[]})") << QStringList{};
    // An element that is no object becomes an empty one instead of being dropped, so later batches
    // keep their position.
    QTest::newRow("element that is no object") << QByteArray(R"({"jsonarray":[7,{"a":1}]})") << QStringList{"{}", R"({"a":1})"};
    QTest::newRow("no jsonarray") << QByteArray(R"({"cmdarr":[]})") << QStringList{};
    QTest::newRow("jsonarray not an array") << QByteArray(R"({"jsonarray":{}})") << QStringList{};
    QTest::newRow("array text") << QByteArray("[1,2]") << QStringList{};
    QTest::newRow("cut short") << QByteArray(R"({"jsonarray":[{"cmdarr":)") << QStringList{};
    QTest::newRow("invalid UTF-8") << QByteArray("{\"jsonarray\":[\"\xff\xfe\"]}") << QStringList{};
    // Qt's parser leaks the first value of a key given twice when it is a non-empty container.
    QTest::newRow("key twice, first a list") << QByteArray(R"({"jsonarray":[{"oid":1}],"widthScale":[{"m_type":"D"}],"widthScale":1})")
                                             << QStringList{};
    // A repeated key deep inside one batch rejects the whole text, not just that batch.
    QTest::newRow("key twice in a batch") << QByteArray(R"({"jsonarray":[{"cmdarr":{"x":1},"cmdarr":[]}]})") << QStringList{};
    QTest::newRow("same key in two batches") << QByteArray(R"({"jsonarray":[{"cmdarr":[1]},{"cmdarr":[2]}]})")
                                             << QStringList{R"({"cmdarr":[1]})", R"({"cmdarr":[2]})"};
    QTest::newRow("key twice, once escaped") << QByteArray(R"({"jsonarray":[{"cmdarr":[1],"\u0063mdarr":2}]})") << QStringList{};
    // Only strings in key position count, and each nested object has its own set of keys.
    QTest::newRow("values that look like keys") << QByteArray(R"({"jsonarray":[{"a":"a","b":["a","a",{"a":1}]}]})")
                                                << QStringList{R"({"a":"a","b":["a","a",{"a":1}]})"};
}

void TstStrokeSegment::batchesOfRecord()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, batches);
    QStringList found;
    // QJsonObject keeps its keys sorted, so expected texts must list keys alphabetically, whatever
    // their order in the input.
    for (const QJsonObject& batch : KcStrokeSegment::batchesOf(text))
        found.append(QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)));
    QCOMPARE(found, batches);
}

// No test needs a GUI, so a core application is enough. The moc output is included below because
// the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TstStrokeSegment)
#include "tst_strokesegment.moc"
