// Two classrooms' whiteboards kept identical through the real pipeline: in each classroom a
// classroom peer (relay and event centre) and beside it, in the classroom's own runtime folder,
// a canvas peer (an offscreen whiteboard frame with the stroke controller), with a real broker and
// the back-end stand-in. Strokes are drawn and erased with the mouse on one canvas and must show
// on the other, scaled by the two canvases' sizes.
#include "kcclassroomservices.h"
#include "kcmosquitto.h"
#include "kcpeerprocess.h"
#include "kctestroots.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int WaitMs = 20000;
constexpr int UidA = 101;
constexpr int UidB = 202;

using Items = QList<QJsonObject>;

// One classroom: its whiteboard side and its canvas program.
struct Classroom
{
    QProcessEnvironment environment;
    QStringList canvasArguments;
    KcPeerProcess classroom;
    std::unique_ptr<KcPeerProcess> canvas = std::make_unique<KcPeerProcess>();
};

// Sends one command to a peer and waits for its "ok"; the lines it printed before the "ok", but
// for the reports that come at any time (replays, subscriptions).
QStringList ask(KcPeerProcess& peer, const QString& command)
{
    const int from = peer.lineCount();
    peer.writeLine(command);
    if (!peer.waitForLine([](const QString& line) { return line == QLatin1String("ok"); }, WaitMs, from))
        return {QStringLiteral("no answer to ") + command};
    const QStringList lines = peer.lines();
    QStringList answer;
    for (int i = from; i < lines.size() && lines.at(i) != QLatin1String("ok"); ++i) {
        if (lines.at(i) != QLatin1String("subscribed") && !lines.at(i).startsWith(QLatin1String("replayed ")))
            answer.append(lines.at(i));
    }
    return answer;
}

Items itemsOf(KcPeerProcess& canvas)
{
    Items items;
    for (const QString& line : ask(canvas, "items")) {
        if (line.startsWith(QLatin1String("item ")))
            items.append(QJsonDocument::fromJson(line.mid(5).toUtf8()).object());
    }
    return items;
}

QStringList idsOf(const Items& items)
{
    QStringList ids;
    for (const QJsonObject& item : items)
        ids.append(item.value("ID").toString());
    return ids;
}

// Empty when every item of b is the item of a at the same place with its points scaled.
QString differences(const Items& a, const Items& b, double widthScale, double heightScale)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 items against %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < a.size(); ++i) {
        QJsonObject expected = a.at(i);
        QJsonObject actual = b.at(i);
        const QJsonArray expectedPoints = expected.take("Points").toArray();
        const QJsonArray actualPoints = actual.take("Points").toArray();
        if (expected != actual)
            return QStringLiteral("item %1: %2 against %3")
                    .arg(i)
                    .arg(QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)),
                         QString::fromUtf8(QJsonDocument(actual).toJson(QJsonDocument::Compact)));
        if (expectedPoints.size() != actualPoints.size() || expectedPoints.isEmpty())
            return QStringLiteral("item %1: %2 coordinates against %3").arg(i).arg(expectedPoints.size()).arg(actualPoints.size());
        for (int j = 0; j < expectedPoints.size(); ++j) {
            const double scaled = expectedPoints.at(j).toDouble() * (j % 2 == 0 ? widthScale : heightScale);
            if (std::abs(scaled - actualPoints.at(j).toDouble()) > 1e-3)
                return QStringLiteral("item %1, coordinate %2: %3 scaled is %4, found %5")
                        .arg(i)
                        .arg(j)
                        .arg(expectedPoints.at(j).toDouble())
                        .arg(scaled)
                        .arg(actualPoints.at(j).toDouble());
        }
    }
    return QString();
}

QString pointText(double x, double y)
{
    return QStringLiteral("%1,%2").arg(qRound(x)).arg(qRound(y));
}

} // namespace

class TstStrokeSyncE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoCanvasesStayIdentical_data();
    void twoCanvasesStayIdentical();

private:
    bool startClassroom(Classroom& room, const QString& name, int uid, const QString& course, QSize size);
    bool startCanvas(Classroom& room);
    // Waits until A's page holds count items and B's page holds the same, scaled; A's items.
    Items waitForSameBoards(int count);

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    Classroom* m_a = nullptr;
    Classroom* m_b = nullptr;
    double m_widthScale = 1;
    double m_heightScale = 1;
    QString m_lastDifference;
};

void TstStrokeSyncE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    m_services->setExtraArguments({"--mqtt-port", QString::number(m_broker.port())});
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
}

void TstStrokeSyncE2e::cleanupTestCase()
{
    m_services.reset();
}

bool TstStrokeSyncE2e::startClassroom(Classroom& room, const QString& name, int uid, const QString& course, QSize size)
{
    const QString iniPath = QDir(m_roots.path()).filePath(QStringLiteral("wbrelay-%1.ini").arg(name));
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write(QStringLiteral("[wbrelay]\nserviceUrl=%1\nbrokerHost=%2\nbrokerPort=%3\nstoreFolder=%4\n")
                      .arg(m_services->baseUrl(), m_broker.host())
                      .arg(m_broker.port())
                      .arg(QDir(m_roots.path()).filePath("store-" + name))
                      .toUtf8());
    ini.close();
    room.environment = m_roots.environment();
    room.environment.insert("KC_RUNTIME_DIR", m_roots.runtimeDir() + "-" + name);
    room.environment.insert("KC_WBRELAY_INI", iniPath);
    room.environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QStringList sizeArguments{"--width", QString::number(size.width()), "--height", QString::number(size.height())};
    room.canvasArguments = QStringList{"--uid", QString::number(uid)} + sizeArguments;
    if (!room.classroom.start(KC_STROKESYNC_CLASSROOM_PEER, QStringList{"--uid", QString::number(uid), "--course", course} + sizeArguments,
                              room.environment, WaitMs)) {
        qWarning() << room.classroom.errorString();
        return false;
    }
    return startCanvas(room);
}

bool TstStrokeSyncE2e::startCanvas(Classroom& room)
{
    room.canvas = std::make_unique<KcPeerProcess>();
    if (!room.canvas->start(KC_STROKESYNC_CANVAS_PEER, room.canvasArguments, room.environment, WaitMs)) {
        qWarning() << room.canvas->errorString();
        return false;
    }
    return true;
}

Items TstStrokeSyncE2e::waitForSameBoards(int count)
{
    QDeadlineTimer deadline(WaitMs);
    for (;;) {
        const Items a = itemsOf(*m_a->canvas);
        const Items b = itemsOf(*m_b->canvas);
        m_lastDifference = a.size() == count ? differences(a, b, m_widthScale, m_heightScale)
                                             : QStringLiteral("A has %1 items, not %2").arg(a.size()).arg(count);
        if (m_lastDifference.isEmpty() || deadline.hasExpired())
            return a;
        QTest::qWait(100);
    }
}

void TstStrokeSyncE2e::twoCanvasesStayIdentical_data()
{
    QTest::addColumn<QSize>("sizeA");
    QTest::addColumn<QSize>("sizeB");
    QTest::newRow("equal canvases") << QSize(1600, 900) << QSize(1600, 900);
    QTest::newRow("1600x900 against 800x600") << QSize(1600, 900) << QSize(800, 600);
}

// A draws three strokes in two colours, B one; A erases one and clears the others'; B's canvas
// program restarts and gets the board's history; B draws again and A erases that stroke only.
void TstStrokeSyncE2e::twoCanvasesStayIdentical()
{
    QFETCH(QSize, sizeA);
    QFETCH(QSize, sizeB);
    // The classroom side sends its factors as single-precision numbers.
    m_widthScale = double(float(double(sizeB.width()) / sizeA.width()));
    m_heightScale = double(float(double(sizeB.height()) / sizeA.height()));
    const QString course = QStringLiteral("sync-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString tag = course.right(6);
    Classroom a;
    Classroom b;
    m_a = &a;
    m_b = &b;
    QVERIFY(startClassroom(a, "a-" + tag, UidA, course, sizeA));
    QVERIFY(startClassroom(b, "b-" + tag, UidB, course, sizeB));

    // A's three strokes (each waited for, so both pages keep one order), then B's.
    QCOMPARE(ask(*a.canvas, "pen ff0000"), QStringList());
    QCOMPARE(ask(*a.canvas, "draw 100,100 200,130 300,100"), QStringList());
    waitForSameBoards(1);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(ask(*a.canvas, "draw 100,300 200,330 300,300"), QStringList());
    waitForSameBoards(2);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(ask(*a.canvas, "pen 0000ff"), QStringList());
    QCOMPARE(ask(*a.canvas, "draw 100,500 160,560 220,520 300,540"), QStringList());
    waitForSameBoards(3);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(ask(*b.canvas, "pen 00aa00"), QStringList());
    QCOMPARE(ask(*b.canvas, "draw 500,150 600,200 700,150"), QStringList());
    Items board = waitForSameBoards(4);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    const QStringList drawn = idsOf(board);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(drawn.at(i).startsWith(QStringLiteral("V1:%1,").arg(UidA)), qPrintable(drawn.at(i)));
    QVERIFY2(drawn.at(3).startsWith(QStringLiteral("V1:%1,").arg(UidB)), qPrintable(drawn.at(3)));
    QCOMPARE(board.at(0).value("Color").toString(), board.at(1).value("Color").toString());
    QVERIFY(board.at(0).value("Color").toString() != board.at(2).value("Color").toString());

    // A erases its second stroke with the mouse, then clears B's.
    QCOMPARE(ask(*a.canvas, "eraser"), QStringList());
    QCOMPARE(ask(*a.canvas, "draw 200,330"), QStringList());
    board = waitForSameBoards(3);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(idsOf(board), (QStringList{drawn.at(0), drawn.at(2), drawn.at(3)}));
    QCOMPARE(ask(*a.canvas, "clearothers"), QStringList());
    board = waitForSameBoards(2);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(idsOf(board), (QStringList{drawn.at(0), drawn.at(2)}));

    // B's canvas program restarts empty and gets the board again. The history starts at the
    // classroom's current sequence, which only leaving the room resets: B's classroom leaves and
    // enters the room again, whose catch-up rebuilds the board; the history the teaching window
    // then asks for must not add to it (the steps below would see a doubled stroke).
    b.canvas->stop();
    QVERIFY(startCanvas(b));
    QCOMPARE(itemsOf(*b.canvas), Items());
    QCOMPARE(ask(b.classroom, "exit"), QStringList());
    QCOMPARE(ask(b.classroom, "enter"), QStringList());
    waitForSameBoards(2);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(ask(b.classroom, "history"), QStringList());

    // B draws again; A erases only that stroke, where it shows on A's canvas.
    QCOMPARE(ask(*b.canvas, "pen 00aa00"), QStringList());
    QCOMPARE(ask(*b.canvas, "draw 500,400 600,450 700,400"), QStringList());
    board = waitForSameBoards(3);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    const QString redrawn = board.at(2).value("ID").toString();
    QVERIFY2(redrawn.startsWith(QStringLiteral("V1:%1,").arg(UidB)) && !drawn.contains(redrawn), qPrintable(redrawn));
    const QJsonArray points = board.at(2).value("Points").toArray();
    QCOMPARE(ask(*a.canvas, "draw " + pointText(points.at(2).toDouble(), points.at(3).toDouble())), QStringList());
    board = waitForSameBoards(2);
    QVERIFY2(m_lastDifference.isEmpty(), qPrintable(m_lastDifference));
    QCOMPARE(idsOf(board), (QStringList{drawn.at(0), drawn.at(2)}));

    if (sizeA == sizeB) {
        const QString pictureA = QDir(m_roots.path()).filePath("board-a.png");
        const QString pictureB = QDir(m_roots.path()).filePath("board-b.png");
        QCOMPARE(ask(*a.canvas, "render " + pictureA), QStringList());
        QCOMPARE(ask(*b.canvas, "render " + pictureB), QStringList());
        const QImage imageA(pictureA);
        QVERIFY(!imageA.isNull());
        QCOMPARE(imageA.size(), sizeA);
        QImage blank(imageA.size(), imageA.format());
        blank.fill(imageA.pixel(0, 0));
        QVERIFY(imageA != blank);
        QVERIFY(imageA == QImage(pictureB));
    }
    m_a = nullptr;
    m_b = nullptr;
}

QTEST_GUILESS_MAIN(TstStrokeSyncE2e)
#include "tst_strokesync_e2e.moc"
