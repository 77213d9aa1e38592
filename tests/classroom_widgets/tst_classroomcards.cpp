// The course header's pin and course number, the user card's name and phone, the list button's
// badge, and the pictures these widgets load.
#include "classroomtestsupport.h"

#include <kcspeakcourseinfowidget.h>
#include <kcspeakerlistbutton.h>
#include <kcuserinfowidget.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using ClassroomTest::FakeUser;

namespace {

// The two pin pictures, named as they appear in the button's style sheet: the fixed one shows
// after a first click, the loose one after a second.
const QString kFix = QStringLiteral("imageDir:/thumbnail/ID_SPEAK_THUMB_FIX.png");
const QString kUnfix = QStringLiteral("imageDir:/thumbnail/ID_SPEAK_THUMB_UNFIX.png");

// Searches the style sheet for the whole url(...) entry, so other properties in the sheet don't
// matter and the closing bracket makes the file name match to its end.
bool pinShows(KcSpeakCourseInfoWidget& header, const QString& picture)
{
    return header.fixButton()->styleSheet().contains(QStringLiteral("url(%1)").arg(picture));
}

} // namespace

// Qt Test runs each private slot as a test, apart from the reserved names: initTestCase() runs
// once at the start, init() before every test and every data row, and a slot ending in _data fills
// the table for the test of the same name.
class TestClassroomCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ClassroomTest::useBuiltPictures();
    }

    void init()
    {
        // cardName() changes the scale and doesn't put it back, so every test and data row starts
        // again from 1.0.
        ClassroomTest::setScale(1.0);
    }

    // A pin click both redraws the button and reports the new state: the first click emits true,
    // the second false.
    void pinToggles()
    {
        KcSpeakCourseInfoWidget header;
        QSignalSpy fixed(&header, &KcSpeakCourseInfoWidget::signalWindowFixed);

        header.fixButton()->click();
        QVERIFY(pinShows(header, kFix));
        header.fixButton()->click();

        QCOMPARE(fixed.count(), 2);
        QCOMPARE(fixed.at(0).at(0).toBool(), true);
        QCOMPARE(fixed.at(1).at(0).toBool(), false);
        QVERIFY(pinShows(header, kUnfix));
    }

    // Class over loosens the pin without redrawing it. A click leaves the fixed picture showing,
    // onClassOver() keeps it there, and the loose one appears only with the next setClassData().
    void classOverKeepsPinPicture()
    {
        KcSpeakCourseInfoWidget header;
        header.fixButton()->click();

        header.onClassOver();
        QVERIFY(pinShows(header, kFix));
        // The next record draws the pin as class over left it: loose.
        header.setClassData({{"sc_course_number", "880501"}});
        QVERIFY(pinShows(header, kUnfix));
    }

    void courseNumberFromRecord()
    {
        KcSpeakCourseInfoWidget header;
        header.setClassData({{"sc_course_number", "880501"}, {"sc_id", "5001"}});
        QCOMPARE(header.courseNumberLabel()->text(), QStringLiteral("880501"));

        // This record has no course number. The label must become empty and not go on showing
        // 880501 from the record before.
        header.setClassData({{"sc_id", "5002"}});
        QCOMPARE(header.courseNumberLabel()->text(), QString());
    }

    // The name decides whether the card shows at all: with an empty name the picture, name and
    // phone stay hidden, although this user has a phone number.
    void cardWithoutName()
    {
        KcUserInfoWidget card;
        card.resize(260, 24);
        card.initWidget();
        FakeUser user({{"realname", ""}, {"mobile", "13800000000"}});

        card.setIKcUser(&user);

        QVERIFY(!card.bAllowShowUserInfo());
        QVERIFY(card.imageLabel()->isHidden());
        QVERIFY(card.nameLabel()->isHidden());
        QVERIFY(card.phoneLabel()->isHidden());
    }

    // Whole name works only in the compact view, where it shows the name uncut. The big view cuts
    // the name either way, so three of the four rows per scale expect the shortened text.
    void cardName_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("wholeName");
        QTest::addColumn<bool>("bigView");
        QTest::addColumn<bool>("elided");
        for (double scale : {0.8, 1.0, 2.0}) {
            QTest::addRow("%g compact", scale) << scale << false << false << true;
            QTest::addRow("%g compact, whole name", scale) << scale << true << false << false;
            QTest::addRow("%g big", scale) << scale << false << true << true;
            QTest::addRow("%g big, whole name", scale) << scale << true << true << true;
        }
    }

    void cardName()
    {
        QFETCH(double, scale);
        QFETCH(bool, wholeName);
        QFETCH(bool, bigView);
        QFETCH(bool, elided);
        // The scale has to be set before the card is built, since the sizes below and the expected
        // text both follow it.
        ClassroomTest::setScale(scale);
        const QString name = QStringLiteral("Northern Mountain Village Experimental Classroom Seven");
        FakeUser user({{"realname", name}, {"mobile", ""}});
        KcUserInfoWidget card;
        card.resize(int(260 * scale), int(24 * scale));
        card.initWidget();
        card.setUserNameAllShow(wholeName);
        if (bigView)
            card.setBigView();

        card.setIKcUser(&user);

        // The name gets 98 design pixels, cut down to whole pixels: 78 at scale 0.8, 98 at 1.0 and
        // 196 at 2.0.
        const QString shortName =
            QFontMetrics(QApplication::font()).elidedText(name, Qt::ElideRight, int(98 * scale));
        // Guards the test itself: if the name fitted, the cut and whole texts would be equal and
        // the rows could not tell the two cases apart.
        QVERIFY(shortName != name);
        QVERIFY(card.bAllowShowUserInfo());
        QVERIFY(!card.nameLabel()->isHidden());
        QCOMPARE(card.nameLabel()->text(), elided ? shortName : name);
        // An empty phone number shows this placeholder text, not a blank label.
        QCOMPARE(card.phoneLabel()->text(), QStringLiteral("ID_SCHOOL_UNKNOWN"));
    }

    // The badge widens with the number and its left edge moves left: one digit covers 12 to 28,
    // two digits 8 to 32, and 100 or 101 covers 6 to 32.
    void listBadge_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("width"); // design pixels; 0: hidden
        QTest::addColumn<int>("x");
        for (double scale : {0.8, 1.0, 2.0}) {
            // Zero hides the badge, so this row's width and x are only fillers and are not
            // compared with a geometry.
            QTest::addRow("%g: 0", scale) << scale << 0 << 0 << 0;
            QTest::addRow("%g: 9", scale) << scale << 9 << 16 << 12;
            QTest::addRow("%g: 10", scale) << scale << 10 << 24 << 8;
            QTest::addRow("%g: 99", scale) << scale << 99 << 24 << 8;
            QTest::addRow("%g: 100", scale) << scale << 100 << 26 << 6;
            QTest::addRow("%g: 101", scale) << scale << 101 << 26 << 6;
        }
    }

    void listBadge()
    {
        QFETCH(double, scale);
        QFETCH(int, number);
        QFETCH(int, width);
        QFETCH(int, x);
        KcSpeakerListButton button(scale);
        // Starting from 5 means the badge is already in use, so the zero row checks that it gets
        // hidden again and not merely that it begins hidden.
        button.setNumber(5);

        button.setNumber(number);

        QCOMPARE(button.badge()->isHidden(), width == 0);
        if (width == 0)
            return;
        // Each value is scaled and then truncated by itself. For 9 at scale 0.8 the rectangle is x
        // 9 (from 9.6), y 4, width 12 and height 12 (both from 12.8).
        QCOMPARE(button.badge()->geometry(), QRect(int(x * scale), int(5 * scale), int(width * scale), int(16 * scale)));
        QCOMPARE(button.badge()->text(), QString::number(number));
    }

    void picturesAreBuilt_data()
    {
        QTest::addColumn<QString>("path");
        const char* const pictures[] = {
            "ID_RIGHT_BAR.png", "ID_AUDIO_CLOSED.png", "ID_AUDIO_OPENED.png", "ID_LISTENER_MIN.png",
            "ID_LISTENER_RESTORE.png", "ID_USER_IMAGE.png", "ID_USER_BIG_IMAGE.png", "ID_CLASS_COUNT_TIMER.png",
            "ID_COURSE_INFO_BACK.png", "thumbnail/ID_SCHOOL_LOG.png", "thumbnail/ID_SPEAK_THUMB_LOGO.png",
            "thumbnail/ID_SPEAKER_THUMB_TITLE_1.png", "thumbnail/ID_SPEAK_THUMB_FIX.png",
            "thumbnail/ID_SPEAK_THUMB_UNFIX.png", "toolbar/ID_TOOLBAR_HAND_NORMAL.png",
            "toolbar/ID_TOOLBAR_HAND_HOVER.png", "toolbar/ID_TOOLBAR_HAND_DISABLE.png",
            "toolbar/ID_TOOLBAR_HAND_SELECT.png", "toolbar/ID_TOOLBAR_EXIT_NORMAL.png",
            "toolbar/ID_TOOLBAR_EXIT_PRESS.png", "toolbar/ID_TOOLBAR_ADJUST_NORMAL.png",
            "toolbar/ID_TOOLBAR_ADJUST_PRESS.png"};
        // The picture's path doubles as the row name, so a failing row says which file did not
        // load.
        for (const char* picture : pictures)
            QTest::newRow(picture) << QStringLiteral("imageDir:/%1").arg(QLatin1String(picture));
    }

    void picturesAreBuilt()
    {
        QFETCH(QString, path);
        // A QPixmap stays null when its file is absent or can't be decoded, so this catches both a
        // picture left out of the build and a broken one.
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include under it is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestClassroomCards)
#include "tst_classroomcards.moc"
