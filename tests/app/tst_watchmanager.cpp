/*
 * Runs the touch keyboard watcher against a keyboard that is a shell script in a temporary
 * directory. Each start of the script adds one line to a count file, and the tests read the number
 * of lines back. init() deletes that file before each test function and data row, so counts begin
 * at zero. Events are handed straight to watchEvent(), which lets a test choose both the target
 * object and the source of the mouse event. The start is delayed and happens in another process,
 * so the event loop has to run before a count means anything.
 */
#include "kcwatchmanager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// Widgets named as the watcher's tables name them.
class LineEdit : public QWidget
{
    Q_OBJECT
};
// Derives from plain QWidget, so its class name is what the watcher has to go by. Q_OBJECT gives
// it that name in the meta object; without the macro className() would answer QWidget.
class TextEdit : public QWidget
{
    Q_OBJECT
};
// One step from QLineEdit: its own name differs, its direct base matches.
class SearchEdit : public QLineEdit
{
    Q_OBJECT
};
// Two steps from QLineEdit: the direct base is SearchEdit, which marks how far the base class rule
// reaches.
class FancySearchEdit : public SearchEdit
{
    Q_OBJECT
};

namespace {

// The source tells a touch-made event from one of a real mouse; the type can be changed to build
// the matching press.
QMouseEvent release(Qt::MouseEventSource source, QEvent::Type type = QEvent::MouseButtonRelease)
{
    return QMouseEvent(type, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier, source);
}

} // namespace

class TstWatchManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void textInputs();
    void onlyTouchMadeReleasesCount_data();
    void onlyTouchMadeReleasesCount();
    void ignoredUnlessEnabledAndAimed();
    void tapsWithinTheDelayStartOnce();
    void windowsBuildCheck_data();
    void windowsBuildCheck();

private:
    int starts() const;

    QTemporaryDir m_dir;
    // One line per keyboard start; the file is absent until the first one.
    QString m_countFile;
};

void TstWatchManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_countFile = m_dir.path() + "/starts";
    // The on-screen keyboard is a script of ours that counts its starts.
    const QString keyboard = m_dir.path() + "/keyboard.sh";
    QFile script(keyboard);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The single quotes keep a directory name with spaces in one piece, and >> appends, so a
    // second start adds a line instead of replacing the first.
    script.write("#!/bin/sh\necho started >> '" + m_countFile.toUtf8() + "'\n");
    // Closing writes the text out, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("KC_TOUCH_KEYBOARD", keyboard.toUtf8());
}

void TstWatchManager::init()
{
    QFile::remove(m_countFile);
}

int TstWatchManager::starts() const
{
    // No file means that the keyboard has not started since init(). Counting line ends also leaves
    // out a line that is still being written.
    QFile file(m_countFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

void TstWatchManager::textInputs()
{
    QLineEdit lineEdit;
    QTextEdit textEdit;
    QPlainTextEdit plainTextEdit;
    LineEdit ownLineEdit;
    SearchEdit derived;
    FancySearchEdit derivedTwice;
    QPushButton plainButton;
    // Parents are declared before their children. Locals are destroyed in reverse order, so the
    // button leaves its parent first; the other way round the parent would delete an object that
    // lives on the stack.
    QPushButton buttonInLineEdit(&lineEdit);
    QPushButton buttonInTextEdit(&textEdit);
    TextEdit ownTextEdit;
    QPushButton buttonInOwnTextEdit(&ownTextEdit);
    QWidget box;
    QPushButton buttonInBox(&box);
    QObject plainObject;

    QVERIFY(KcWatchManager::isTextInput(&lineEdit));
    QVERIFY(KcWatchManager::isTextInput(&textEdit));
    QVERIFY(KcWatchManager::isTextInput(&plainTextEdit));
    QVERIFY(KcWatchManager::isTextInput(&ownLineEdit));
    QVERIFY(KcWatchManager::isTextInput(&derived)); // direct base class QLineEdit
    QVERIFY(!KcWatchManager::isTextInput(&derivedTwice)); // only the direct base counts
    QVERIFY(!KcWatchManager::isTextInput(&plainButton));
    QVERIFY(KcWatchManager::isTextInput(&buttonInLineEdit)); // parent rule
    QVERIFY(KcWatchManager::isTextInput(&buttonInTextEdit));
    QVERIFY(KcWatchManager::isTextInput(&buttonInOwnTextEdit));
    // Having a parent is not enough, the parent must be a text input itself.
    QVERIFY(!KcWatchManager::isTextInput(&buttonInBox));
    QVERIFY(!KcWatchManager::isTextInput(&plainObject));
}

void TstWatchManager::onlyTouchMadeReleasesCount_data()
{
    // Stored as int, so the enum needs no metatype of its own; the test casts it back.
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("starts");

    QTest::newRow("real mouse") << int(Qt::MouseEventNotSynthesized) << false;
    QTest::newRow("touch by system") << int(Qt::MouseEventSynthesizedBySystem) << true;
    QTest::newRow("touch by Qt") << int(Qt::MouseEventSynthesizedByQt) << true;
    QTest::newRow("by application") << int(Qt::MouseEventSynthesizedByApplication) << false;
}

void TstWatchManager::onlyTouchMadeReleasesCount()
{
    QFETCH(int, source);
    QFETCH(bool, starts);

    KcWatchManager watcher;
    QCOMPARE(watcher.getObject(), &watcher);
    QLineEdit edit;
    // The tap goes to a button inside the edit, so these rows also pass through the parent rule.
    QPushButton buttonInEdit(&edit);
    watcher.setWatchEnabled(true);
    QMouseEvent event = release(Qt::MouseEventSource(source));
    watcher.watchEvent(&buttonInEdit, &event);
    // The pending flag is set within watchEvent(), before any event loop runs.
    QCOMPARE(watcher.isKeyboardPending(), starts);
    if (starts) {
        // The fetched column hides the member function of the same name, hence this->.
        QTRY_COMPARE(this->starts(), 1);
        QVERIFY(!watcher.isKeyboardPending());
    }
    // For rows without a start this is the only wait, long enough for a wrongly started delay to
    // run out. For the others it would reveal a second start.
    QTest::qWait(2 * KcWatchManager::kKeyboardDelayMs);
    QCOMPARE(this->starts(), starts ? 1 : 0);
}

void TstWatchManager::ignoredUnlessEnabledAndAimed()
{
    KcWatchManager watcher;
    QLineEdit edit;
    QPushButton button;
    QMouseEvent touchRelease = release(Qt::MouseEventSynthesizedBySystem);
    QMouseEvent touchPress = release(Qt::MouseEventSynthesizedBySystem, QEvent::MouseButtonPress);

    watcher.watchEvent(&edit, &touchRelease); // not enabled yet
    QVERIFY(!watcher.isKeyboardPending());
    watcher.setWatchEnabled(true);
    watcher.watchEvent(nullptr, &touchRelease);
    watcher.watchEvent(&edit, &touchPress);
    watcher.watchEvent(&button, &touchRelease);
    // One check for three ignored events: no target, a press instead of a release, and a release
    // on a button outside any text input.
    QVERIFY(!watcher.isKeyboardPending());
    watcher.setWatchEnabled(false);
    watcher.watchEvent(&edit, &touchRelease);
    QVERIFY(!watcher.isKeyboardPending());
}

void TstWatchManager::tapsWithinTheDelayStartOnce()
{
    KcWatchManager watcher;
    watcher.setWatchEnabled(true);
    QLineEdit first;
    QTextEdit second;
    QMouseEvent tap = release(Qt::MouseEventSynthesizedByQt);

    QElapsedTimer sinceFirst;
    sinceFirst.start();
    watcher.watchEvent(&first, &tap);
    QTest::qWait(100);
    watcher.watchEvent(&second, &tap);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // qWait() may take much longer than 100 ms on a busy machine. The first delay could then have
    // run out before the second tap, and two starts would be correct.
    if (sinceFirst.elapsed() >= KcWatchManager::kKeyboardDelayMs - 10)
        QSKIP("the second tap came too late to fall inside the first one's delay");

    // Had the first tap's delay not been restarted, the keyboard would start about 100 ms too
    // early for the check below.
    QTRY_COMPARE(starts(), 1);
    // The delay ran again from the second tap (Qt timers may fire up to 5 % early).
    QVERIFY2(sinceSecond.elapsed() >= KcWatchManager::kKeyboardDelayMs * 95 / 100,
             qPrintable(QString::number(sinceSecond.elapsed())));
    // QTRY_COMPARE stops at the first start, so a second one needs time to show up.
    QTest::qWait(2 * KcWatchManager::kKeyboardDelayMs);
    QCOMPARE(starts(), 1);
}

void TstWatchManager::windowsBuildCheck_data()
{
    QTest::addColumn<bool>("windows10");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<bool>("wanted");

    // The last part of the kernel version is the build. With windows10 set, 16299 still wants the
    // keyboard while 17134 and 17763 do not; a build that is no number counts as wanted.
    QTest::newRow("1803") << true << "10.0.17134" << false;
    QTest::newRow("1709") << true << "10.0.16299" << true;
    QTest::newRow("1809") << true << "10.0.17763" << false;
    QTest::newRow("unreadable build") << true << "10.0.x" << true;
    QTest::newRow("other system, new build") << false << "10.0.17134" << true;
    QTest::newRow("linux") << false << "6.1.0-18-amd64" << true;
}

void TstWatchManager::windowsBuildCheck()
{
    QFETCH(bool, windows10);
    QFETCH(QString, kernel);
    QFETCH(bool, wanted);

    // Filled by hand, so each row runs on any platform.
    KcSystemInfo::OsVersion os;
    os.isWindows10 = windows10;
    os.kernelVersion = kernel;
    QCOMPARE(KcWatchManager::keyboardWantedOn(os), wanted);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TstWatchManager)

#include "tst_watchmanager.moc"
