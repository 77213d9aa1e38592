/*
 * Checks that stroke records appended to a shared memory segment come back through the reader as
 * controller calls, in order, and that a replay empties the segment. Each test gets its own folder
 * from init(), and the folder picks the segment through its native key, so writer, reader and the
 * raw helpers meet on the same memory. A writer has to be opened before it appends, and it stays
 * in scope while the reader runs. Replayed batches are compared with what
 * KcStrokeSegment::batchesOf() makes of the bytes written.
 */
#include "ikcnetstrokecontroller.h"
#include "kcstrokesegment.h"
#include "kcstrokesegmentreader.h"
#include "kctestroots.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSharedMemory>
#include <QtEndian>
#include <QtTest>

namespace {

// Records every replay call, in order.
class RecordingController : public IKcNetStrokeController
{
public:
    struct Call
    {
        QVector<QJsonObject> batches;
        bool history = true;
    };
    int initController(int, IKcFramePluginsController*, IKcCanvas*, IKcEventCenter*) override { return 0; }
    QObject* getObject() override { return nullptr; }
    int stopSending() override { return 1; }
    int setNetDeleteOption(int) override { return 0; }
    void setSendEnabled(bool) override {}
    int recvStrokeData(QVector<QJsonObject> commands, bool history) override
    {
        m_calls.append({commands, history});
        return 0;
    }
    void deleteAll() override {}
    void deleteOthers(int) override {}
    void deleteOwn(int) override {}
    IKcCanvas* getCanvas() override { return nullptr; }

    QList<Call> m_calls;
};

// The second record of a run is a fetched history.
QByteArray recordOf(int batches, int tag)
{
    QJsonArray array;
    // The oid tells records and batches apart: tag 3 with three batches gives 30, 31 and 32, so
    // swapped records or batches fail the comparison.
    for (int i = 0; i < batches; ++i)
        array.append(QJsonObject{{"cmdarr", QJsonArray{QJsonObject{{"m_type", "D"}, {"oid", tag * 10 + i}}}},
                                 {"widthScale", 1.0}, {"heightScale", 1.0}});
    QJsonObject record{{"jsonarray", array}};
    if (tag == 2)
        record.insert("history", true);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// Reads the length at offset 0. A segment that cannot be attached gives -1, so it is not mistaken
// for an emptied one, which gives 0.
qint32 firstLength(const QString& folder)
{
    QSharedMemory memory;
    memory.setNativeKey(KcStrokeSegment::nativeKeyIn(folder));
    if (!memory.attach(QSharedMemory::ReadOnly))
        return -1;
    return qFromLittleEndian<qint32>(static_cast<const uchar*>(memory.constData()));
}

// The offset counts bytes from the start of the segment, not records. It need not be a multiple of
// four, since qToLittleEndian has no alignment requirement.
void setLength(const QString& folder, int offset, qint32 value)
{
    QSharedMemory memory;
    memory.setNativeKey(KcStrokeSegment::nativeKeyIn(folder));
    QVERIFY(memory.attach());
    qToLittleEndian<qint32>(value, static_cast<uchar*>(memory.data()) + offset);
}

} // namespace

class TstStrokeSegmentReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replay_data();
    void replay();
    void noSegment();
    void noControllerKeepsRecords();

private:
    KcTestRoots m_roots;
    QString m_folder;
    int m_case = 0;
};

void TstStrokeSegmentReader::init()
{
    QVERIFY(m_roots.isValid());
    // init() runs before every data row, so the rows get case1, case2 and so on, and records left
    // by one row cannot turn up in the next.
    m_folder = QDir(m_roots.runtimeDir()).filePath(QStringLiteral("case%1").arg(++m_case));
    QVERIFY(QDir().mkpath(m_folder));
}

void TstStrokeSegmentReader::replay_data()
{
    QTest::addColumn<QList<int>>("batchesPerRecord"); // one record per entry
    QTest::addColumn<qint32>("badSecondLength");      // 0: leave the second length as written
    QTest::addColumn<int>("replayed");

    QTest::newRow("three records in order") << QList<int>{2, 1, 3} << 0 << 3;
    QTest::newRow("empty segment") << QList<int>{} << 0 << 0;
    // The third record is intact but must not be reached, because a bad length leaves no way to
    // find where the next record starts.
    QTest::newRow("negative length ends the read") << QList<int>{1, 1, 1} << qint32(-4) << 1;
    QTest::newRow("length past the segment ends the read") << QList<int>{1, 1} << qint32(KcStrokeSegment::DefaultSize) << 1;
}

void TstStrokeSegmentReader::replay()
{
    QFETCH(QList<int>, batchesPerRecord);
    QFETCH(qint32, badSecondLength);
    QFETCH(int, replayed);

    KcStrokeSegment writer(m_folder);
    QVERIFY(writer.open());
    QList<QByteArray> records;
    for (int i = 0; i < batchesPerRecord.size(); ++i) {
        records.append(recordOf(batchesPerRecord.at(i), i + 1));
        QCOMPARE(writer.append(records.last()), KcStrokeSegment::AppendResult::Appended);
    }
    if (badSecondLength != 0) {
        // A record is a four-byte length followed by its bytes, so after a first record of 60
        // bytes the second length lies at offset 64.
        setLength(m_folder, 4 + records.first().size(), badSecondLength);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("malformed record length"));
    }

    RecordingController controller;
    KcStrokeSegmentReader reader(m_folder);
    QCOMPARE(reader.replayInto(&controller), replayed);
    QCOMPARE(controller.m_calls.size(), replayed);
    for (int i = 0; i < replayed; ++i) {
        // Index 1 was built with tag 2, the one tag that sets the history flag.
        QCOMPARE(controller.m_calls.at(i).history, i == 1);
        QCOMPARE(controller.m_calls.at(i).batches, KcStrokeSegment::batchesOf(records.at(i)));
    }
    // This holds for the malformed rows too: what follows the bad length is dropped, not kept for
    // another try.
    QCOMPARE(firstLength(m_folder), 0);

    // The next notice finds only what was written after this one.
    const QByteArray later = recordOf(1, 9);
    QCOMPARE(writer.append(later), KcStrokeSegment::AppendResult::Appended);
    QCOMPARE(reader.replayInto(&controller), 1);
    QCOMPARE(controller.m_calls.last().batches, KcStrokeSegment::batchesOf(later));
}

void TstStrokeSegmentReader::noSegment()
{
    RecordingController controller;
    KcStrokeSegmentReader reader(m_folder);
    QCOMPARE(reader.replayInto(&controller), 0);
    QVERIFY(controller.m_calls.isEmpty());
}

void TstStrokeSegmentReader::noControllerKeepsRecords()
{
    KcStrokeSegment writer(m_folder);
    QVERIFY(writer.open());
    QCOMPARE(writer.append(recordOf(1, 1)), KcStrokeSegment::AppendResult::Appended);
    KcStrokeSegmentReader reader(m_folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before the stroke controller"));
    // Without a controller the record has to stay in the segment, so that the second call below
    // can still deliver it.
    QCOMPARE(reader.replayInto(nullptr), 0);
    RecordingController controller;
    QCOMPARE(reader.replayInto(&controller), 1);
}

QTEST_GUILESS_MAIN(TstStrokeSegmentReader)
#include "tst_strokesegmentreader.moc"
