// The speaker's control panel on the X display: where joined classrooms get a tile, the tiles'
// network levels, the video-source pop-ups of the tiles and of the interaction window, the panel's
// class states, network page and listener count, and dragging the interaction window.
#include "kcfixedscreenlayout.h"
#include "kctestroots.h"
#include "speakertestuser.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikceventhandler.h>
#include <kcenginefactory.h>
#include <kcinteractivewidget.h>
#include <kcqualityicon.h>
#include <kcsourcepopup.h>
#include <kcspeakcourseinfowidget.h>
#include <kcspeakerlistbutton.h>
#include <kcthumbnail.h>
#include <kcthumbnaillist.h>
#include <kcthumbnaillistitem.h>
#include <kctoolbutton.h>
#include <recordingclassroommanager.h>
#include <rtctestcontrol.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QJsonObject>
#include <QDirIterator>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The sources a user has to announce before their buttons work. Desktop and canvas are not among
// them; emptySourceListDisablesFour() shows the desktop button working without an announcement.
const QStringList kAllSources {"ID_VIDEO_SCENARIO_TEACHER", "ID_VIDEO_SCENARIO_STUDENT", "ID_VIDEO_SCENARIO_BOOTH",
                               "ID_VIDEO_SCENARIO_RECORDEDBROADCAST"};

// Sets the application-wide properties on which the source buttons decide whether a click
// switches. The case names call the first one "booth open".
void setFlags(bool visualizer, bool localMute, bool onCanvas)
{
    qApp->setProperty("VisualizerRunning", visualizer);
    qApp->setProperty("isLocalVideoMute", localMute);
    qApp->setProperty("isOnNetCanvas", onCanvas);
}

void click(QWidget* widget)
{
    // Sends real mouse events. A disabled button drops them, so a click without effect is how the
    // tests see that a source is not on offer.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Sends one mouse event at a screen position. The local position is worked out anew for each
// event, because the window moves under the pointer during a drag. The button is the one that
// changed, NoButton for a move, and held is what is down after the event.
void mouseAt(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Users by uid that the test joins; they outlive the widgets that borrow them.
struct Users
{
    SpeakerTestUser* add(int uid, int role, UserStatus status = UserStatusActive)
    {
        // Held through pointers, so a user handed out earlier keeps its address when the vector
        // grows.
        m_users.push_back(std::make_unique<SpeakerTestUser>(uid, role, status));
        return m_users.back().get();
    }
    std::vector<std::unique_ptr<SpeakerTestUser>> m_users;
};

// The uid each of the four tiles shows, 0 for an empty tile.
QList<int> tileUids(KcThumbnailList* list)
{
    QList<int> uids;
    for (int i = 0; i < 4; ++i) {
        IKcUser* user = list->tile(i)->getIKcUser();
        uids << (user ? user->getUid() : 0);
    }
    return uids;
}

// Hands the engine's network-quality reports to the reported classroom on the GUI thread, as the
// main program's event handler does; the other events are of no interest here.
class QualityForwarder : public IKcEventHandler
{
public:
    explicit QualityForwarder(IKcClassRoomManager* classroom)
        : m_classroom(classroom)
    {
    }

    // The forwarder is no QObject itself; this member stands in as one and ties the calls posted
    // below to its own thread.
    QObject* getObject() override { return &m_object; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void sendEvent(const QJsonObject&) override {}
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}
    void dispatchEvent(const QJsonObject& message) override
    {
        if (message.value("eventid").toString() != QLatin1String("ID_COMMAND_NETWORK_QUALITY"))
            return;
        const QJsonObject property = message.value("property").toObject();
        // Read as a double because toInt() falls back to 0 for a number above the int range, and 0
        // has a meaning of its own below.
        const unsigned uid = unsigned(property.value("uid").toDouble());
        const NetworkQuality quality {property.value("txQuality").toInt(), property.value("rxQuality").toInt()};
        // Runs in the thread of m_object: posted when the report comes from another thread, at
        // once when it comes from the same one. The user is looked up inside the call, on that
        // thread, and uid 0 means the local user.
        QMetaObject::invokeMethod(&m_object, [this, uid, quality] {
            if (IKcUser* user = uid != 0 ? m_classroom->getUser(uid) : m_classroom->getLocalUser())
                user->setNetworkQuality(quality);
        });
    }

private:
    IKcClassRoomManager* m_classroom;
    QObject m_object;
};

} // namespace

// Tests build their own widgets and declare the users before them, so the widgets are gone before
// the users they borrow. The classroom manager is the exception: speakerClassroom() makes it on
// first use, the later rows share it, and cleanupTestCase() leaves the lesson.
class TestSpeakerPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Lets names that begin with "imageDir:/" resolve to the built picture folder.
        QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
        // A fixed factor keeps pixel values comparable with the plain numbers used here, such as
        // the text widths in schoolText().
        qApp->setProperty("scalefactor", 1.0);
        // Needed for the signal spies to record user pointers as arguments.
        qRegisterMetaType<IKcUser*>("IKcUser*");
    }

    // The flags belong to the application and would otherwise carry over from one row to the next.
    void init() { setFlags(false, false, false); }

    // Joins as "uid:role:status" in order; the tiles' uids after them; the role switches asked.
    void tilePlacement_data()
    {
        QTest::addColumn<QStringList>("joins");
        QTest::addColumn<QList<int>>("tiles");
        QTest::addColumn<QStringList>("switches");
        // A second speaker does not push out the first, and no speaker is asked to switch its
        // role.
        QTest::newRow("speaker only into the empty tile 0") << QStringList {"1:0:0", "2:0:0"} << QList<int> {1, 0, 0, 0}
                                                            << QStringList {};
        // Listeners start at tile 1 even while tile 0 is empty. The one that finds no free tile is
        // not asked to switch either.
        QTest::newRow("listeners fill 1-3, a fourth gets none")
            << QStringList {"10:1:0", "11:1:0", "12:1:0", "13:1:0"} << QList<int> {0, 10, 11, 12}
            << QStringList {"10:switchRole(0)", "11:switchRole(0)", "12:switchRole(0)"};
        QTest::newRow("offline listener placed without a switch") << QStringList {"10:1:1"} << QList<int> {0, 10, 0, 0}
                                                                  << QStringList {};
        // The second join of 10 takes no further tile but asks for the role switch again.
        QTest::newRow("repeat join keeps its tile")
            << QStringList {"1:0:0", "10:1:0", "11:1:0", "10:1:0"} << QList<int> {1, 10, 11, 0}
            << QStringList {"10:switchRole(0)", "11:switchRole(0)", "10:switchRole(0)"};
    }

    void tilePlacement()
    {
        QFETCH(QStringList, joins);
        QFETCH(QList<int>, tiles);
        QFETCH(QStringList, switches);
        Users users;
        QMap<int, SpeakerTestUser*> byUid;
        KcThumbnailList list;
        list.initItems();
        QStringList asked;
        for (const QString& join : joins) {
            const QStringList f = join.split(':');
            const int uid = f[0].toInt();
            SpeakerTestUser* user = byUid.value(uid);
            // A uid that joins again must be the same object, as it would be in a classroom.
            if (!user)
                user = byUid[uid] = users.add(uid, f[1].toInt(), UserStatus(f[2].toInt()));
            // Emptied before each join, so asked collects what that join caused, in join order.
            user->calls.clear();
            list.addUser(user);
            for (const QString& call : user->calls)
                asked << QStringLiteral("%1:%2").arg(uid).arg(call);
        }
        QCOMPARE(tileUids(&list), tiles);
        QCOMPARE(asked, switches);
        QList<int> placed;
        for (int uid : tiles) {
            if (uid)
                placed << uid;
        }
        // getThumbnailUids() is expected in ascending order, whatever tiles the users sit in.
        std::sort(placed.begin(), placed.end());
        QCOMPARE(list.getThumbnailUids(), placed);
    }

    void changeUserSwapsRolesAndLooks()
    {
        Users users;
        KcThumbnailList list;
        list.initItems();
        SpeakerTestUser* old = users.add(10, 1);
        SpeakerTestUser* next = users.add(20, 1);
        next->audioMuted = true;
        next->handup = true;
        list.addUser(old);
        // Drops the role switch from the join, so that only what changeUser() asks for is compared
        // below.
        old->calls.clear();

        // With null on either side nothing changes: the old user keeps its tile and the new one
        // gets none.
        list.changeUser(old, nullptr);
        list.changeUser(nullptr, next);
        QCOMPARE(tileUids(&list), (QList<int> {0, 10, 0, 0}));

        list.changeUser(old, next);
        QCOMPARE(tileUids(&list), (QList<int> {0, 20, 0, 0}));
        QCOMPARE(list.getThumbnailUids(), QList<int> {20});
        // The user leaving the tile goes back to role 1 and the one taking it goes to role 0.
        QCOMPARE(old->calls, QStringList {"switchRole(1)"});
        QCOMPARE(next->calls, QStringList {"switchRole(0)"});
        KcThumbnailListItem* tile = list.tile(1);
        // The mute and the raised hand were set as plain fields, without a signal, so the tile
        // must have read them when it took the user over.
        QVERIFY(tile->audioButton()->styleSheet().contains("ID_AUDIO_CLOSED.png"));
        QVERIFY(!tile->handupMark()->isHidden());
        // The old user's signals no longer reach the tile.
        old->setHandup(false);
        QVERIFY(!tile->handupMark()->isHidden());
    }

    void qualityIcons_data()
    {
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("rx");
        QTest::addColumn<QString>("tileIcon");
        QTest::addColumn<QString>("meanIcon");
        const QString s = QStringLiteral("imageDir:/ID_LISTENER_SIGNAL_%1.png");
        // The picture number falls as the quality value rises: 0 and 1 give picture 4, while 6
        // gives picture 0.
        QTest::newRow("0") << 0 << 0 << s.arg(4) << s.arg(4);
        QTest::newRow("1") << 1 << 1 << s.arg(4) << s.arg(4);
        QTest::newRow("2") << 2 << 2 << s.arg(3) << s.arg(3);
        QTest::newRow("3") << 3 << 3 << s.arg(3) << s.arg(3);
        QTest::newRow("4") << 4 << 4 << s.arg(2) << s.arg(2);
        QTest::newRow("5") << 5 << 5 << s.arg(1) << s.arg(1);
        QTest::newRow("6") << 6 << 6 << s.arg(0) << s.arg(0);
        // Values outside 0 to 6, here 7 and -1, get picture 3, the same as 2 and 3.
        QTest::newRow("7") << 7 << 7 << s.arg(3) << s.arg(3);
        QTest::newRow("-1") << -1 << -1 << s.arg(3) << s.arg(3);
        // Unequal values tell the two gradings apart. The tile takes rx 6 and shows picture 0; the
        // mean of 5 and 6 is 5.5, graded like 5, which gives picture 1.
        QTest::newRow("(5,6)") << 5 << 6 << s.arg(0) << s.arg(1);
        // The mean 1.5 is graded like 1, so halves go down to the better grade.
        QTest::newRow("(1,2)") << 1 << 2 << s.arg(3) << s.arg(4);
    }

    // The tile grades by the receiving quality, the wall by the mean.
    void qualityIcons()
    {
        QFETCH(int, tx);
        QFETCH(int, rx);
        QFETCH(QString, tileIcon);
        QFETCH(QString, meanIcon);
        Users users;
        KcThumbnailList list;
        list.initItems();
        SpeakerTestUser* speaker = users.add(1, 0);
        list.addUser(speaker);
        speaker->setNetworkQuality(NetworkQuality {tx, rx});
        QVERIFY2(list.tile(0)->signalButton()->styleSheet().contains(QStringLiteral("url(%1)").arg(tileIcon)),
                 qPrintable(list.tile(0)->signalButton()->styleSheet()));
        QCOMPARE(KcQualityIcon::forMean(NetworkQuality {tx, rx}), meanIcon);
    }

    // The same rows as for a hand-set quality, so the way through the engine has to end in the
    // same tile picture.
    void speakerTileQualityFromTheEngine_data() { qualityIcons_data(); }

    // The speaker's tile shows its own classroom from the classroom manager, graded by the
    // quality the RTC engine reports for it.
    void speakerTileQualityFromTheEngine()
    {
        QFETCH(int, tx);
        QFETCH(int, rx);
        QFETCH(QString, tileIcon);
        IKcClassRoomManager* classroom = speakerClassroom();
        QVERIFY(classroom);
        KcThumbnailList list;
        list.initItems();
        list.addUser(classroom->getLocalUser());
        QCOMPARE(list.tile(0)->getIKcUser(), classroom->getLocalUser());
        // Uid 0 reports on the local user. The report travels through the event handler and may
        // arrive later, so the check below keeps trying for a while.
        m_rtc->setNetworkQuality(0, tx, rx);
        const QString shown = QStringLiteral("url(%1)").arg(tileIcon);
        QTRY_VERIFY2(list.tile(0)->signalButton()->styleSheet().contains(shown),
                     qPrintable(list.tile(0)->signalButton()->styleSheet()));
    }

    // The school line of a tile and of the interaction window, from the user's record.
    void schoolText_data()
    {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("school and room") << "North school" << "Room 3" << "North school - Room 3";
        QTest::newRow("no room") << "North school" << "" << "North school";
        QTest::newRow("nothing") << "" << "" << "ID_SCHOOL_UNKNOWN";
        // The word "elided" is a marker for schoolText(), not an expected text: it selects the
        // width checks.
        QTest::newRow("too long") << QString(120, 'W') << "Room" << "elided";
    }

    void schoolText()
    {
        QFETCH(QString, school);
        QFETCH(QString, room);
        QFETCH(QString, shown);
        Users users;
        SpeakerTestUser* user = users.add(10, 1);
        user->info = QJsonObject {{"defaultSchoolName", school}, {"defaultClassRoomName", room}};
        KcThumbnailList list;
        list.initItems();
        list.addUser(user);
        KcInteractiveWidget window;
        // The window gets its size before initWidget() lays out its content.
        window.resize(640, 360);
        window.initWidget();
        window.setIKcUser(user);
        const QString tileText = list.tile(1)->schoolLabel()->text();
        const QString windowText = window.schoolButton()->text();
        if (shown != QLatin1String("elided")) {
            QCOMPARE(tileText, shown);
            QCOMPARE(windowText, shown);
            return;
        }
        const QFontMetrics metrics(QApplication::font());
        // A shortened text ends with the ellipsis character.
        QVERIFY(tileText.endsWith(QChar(0x2026)));
        QVERIFY(windowText.endsWith(QChar(0x2026)));
        // Both texts are measured in the application font. The tile may use 280 pixels and the
        // window 504, so the window must keep more of the same name.
        QVERIFY(metrics.horizontalAdvance(tileText) <= 280);
        QVERIFY(metrics.horizontalAdvance(windowText) <= 504);
        QVERIFY(windowText.size() > tileText.size());
    }

    // What the tile shows follows the user's own signals.
    void tileFollowsUserSignals()
    {
        Users users;
        KcThumbnailList list;
        list.initItems();
        SpeakerTestUser* user = users.add(10, 1);
        list.addUser(user);
        KcThumbnailListItem* tile = list.tile(1);
        QVERIFY(!tile->audioButton()->isHidden());
        QVERIFY(!tile->switchButton()->isHidden());
        // The signal picture stays hidden on a listener's tile; the quality tests look at it on
        // tile 0.
        QVERIFY(tile->signalButton()->isHidden());

        user->setHandup(true);
        QVERIFY(!tile->handupMark()->isHidden());
        tile->audioButton()->click();
        // The click goes to the user as a request, and the picture changes on the signal that the
        // user sends back. The second click has to ask for the opposite.
        QCOMPARE(user->calls.last(), QStringLiteral("muteAudio(true)"));
        QVERIFY(tile->audioButton()->styleSheet().contains("ID_AUDIO_CLOSED.png"));
        tile->audioButton()->click();
        QVERIFY(tile->audioButton()->styleSheet().contains("ID_AUDIO_OPENED.png"));

        // The pop-up is opened first so that the status change has something to close.
        tile->moreButton()->click();
        QVERIFY(!tile->sourcePopup()->isHidden());
        user->setStatus(UserStatusLeft);
        QVERIFY(tile->sourcePopup()->isHidden());
        QVERIFY(!tile->audioButton()->isEnabled());
        QVERIFY(!tile->moreButton()->isEnabled());
        // Coming back makes the buttons usable again without a new join.
        user->setStatus(UserStatusActive);
        QVERIFY(tile->audioButton()->isEnabled());
        QVERIFY(tile->moreButton()->isEnabled());
    }

    // A click asks for an interaction only without a vertical move, and never on the speaker.
    void interactionRequest_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("status");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("asked");
        QTest::newRow("listener click") << 1 << 0 << QPoint(0, 0) << true;
        // Sideways movement is ignored, so 30 pixels across still count as a click while 5 pixels
        // down do not.
        QTest::newRow("listener horizontal move") << 1 << 0 << QPoint(30, 0) << true;
        QTest::newRow("listener vertical drag") << 1 << 0 << QPoint(0, 5) << false;
        QTest::newRow("offline listener") << 1 << 1 << QPoint(0, 0) << false;
        QTest::newRow("speaker") << 0 << 0 << QPoint(0, 0) << false;
    }

    void interactionRequest()
    {
        QFETCH(int, role);
        QFETCH(int, status);
        QFETCH(QPoint, move);
        QFETCH(bool, asked);
        Users users;
        KcThumbnailList list;
        list.initItems();
        SpeakerTestUser* user = users.add(10, role, UserStatus(status));
        list.addUser(user);
        // The speaker sits in tile 0, and the first listener in tile 1 because the list is
        // otherwise empty.
        KcThumbnailListItem* tile = list.tile(role == 0 ? 0 : 1);
        QSignalSpy spy(&list, &KcThumbnailList::signalStartInteractive);
        const QPoint at(40, 60);
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, at + move);
        QCOMPARE(spy.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(spy.first().first().value<IKcUser*>(), static_cast<IKcUser*>(user));
    }

    // Flags at the click x buttons: switched or not; the choice is always reported.
    void sourceChoice_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("visualizer");
        QTest::addColumn<bool>("localMute");
        QTest::addColumn<bool>("onCanvas");
        QTest::addColumn<QString>("switched");
        const QString desk = "ID_VIDEO_SCENARIO_DESKTOP", teacher = "ID_VIDEO_SCENARIO_TEACHER",
                      student = "ID_VIDEO_SCENARIO_STUDENT", booth = "ID_VIDEO_SCENARIO_BOOTH",
                      rec = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";
        // The expected text holds the arguments of switchVideoSource(), the second being whether
        // the previous source is kept; an empty text means that no switch is asked for.
        QTest::newRow("tile screen") << false << desk << false << false << false << desk + ",false";
        // The desktop is switched to despite a local mute, while the same mute stops the teacher,
        // booth and recorded buttons of a tile.
        QTest::newRow("tile screen, local mute") << false << desk << false << true << true << desk + ",false";
        QTest::newRow("tile screen, booth open") << false << desk << true << false << false << "";
        QTest::newRow("tile teacher") << false << teacher << false << false << true << teacher + ",false";
        QTest::newRow("tile teacher, local mute") << false << teacher << false << true << false << "";
        QTest::newRow("tile student, booth open") << false << student << true << false << false << "";
        QTest::newRow("tile student") << false << student << false << false << false << student + ",false";
        // Of the sources here, the booth is the one that keeps the previous source.
        QTest::newRow("tile booth keeps previous") << false << booth << false << false << false << booth + ",true";
        // Being on the canvas stops the booth but not the teacher picture, as "tile teacher"
        // shows.
        QTest::newRow("tile booth, on canvas") << false << booth << false << false << true << "";
        QTest::newRow("tile booth, local mute") << false << booth << false << true << false << "";
        QTest::newRow("tile recorded") << false << rec << false << false << false << rec + ",false";
        QTest::newRow("tile recorded, local mute") << false << rec << false << true << false << "";
        // The interaction window goes by fewer flags than the tile: neither a local mute nor the
        // canvas stops it, but an open booth does, as the last row shows.
        QTest::newRow("window teacher, local mute") << true << teacher << false << true << true << teacher + ",false";
        QTest::newRow("window booth keeps previous") << true << booth << false << true << true << booth + ",true";
        QTest::newRow("window recorded, booth open") << true << rec << true << false << false << "";
    }

    void sourceChoice()
    {
        QFETCH(bool, window);
        QFETCH(QString, source);
        QFETCH(bool, visualizer);
        QFETCH(bool, localMute);
        QFETCH(bool, onCanvas);
        QFETCH(QString, switched);
        Users users;
        SpeakerTestUser* user = users.add(1, 0);
        user->sources = kAllSources;
        KcThumbnailList list;
        KcInteractiveWidget interaction;
        KcSourcePopup* popup = nullptr;
        std::unique_ptr<QSignalSpy> spy;
        if (window) {
            interaction.resize(640, 360);
            interaction.initWidget();
            interaction.setIKcUser(user);
            // The buttons follow the announced sources only after this call, so it comes once the
            // list has been set and before the click.
            interaction.refreshSourceButtons();
            popup = interaction.sourcePopup();
            spy.reset(new QSignalSpy(&interaction, &KcInteractiveWidget::signalSwitchVideoSource));
        } else {
            list.initItems();
            list.addUser(user);
            list.tile(0)->refreshSourceButtons();
            popup = list.tile(0)->sourcePopup();
            spy.reset(new QSignalSpy(&list, &KcThumbnailList::signalSwitchVideoSource));
        }
        // Set last, so the flags have to be read at the click and not when the pop-up is built.
        setFlags(visualizer, localMute, onCanvas);
        click(popup->button(source));
        QCOMPARE(user->calls, switched.isEmpty() ? QStringList() : QStringList {"switchVideoSource(" + switched + ")"});
        // The choice is reported even when the flags hold the switch back.
        QCOMPARE(spy->size(), 1);
        QCOMPARE(spy->first().at(0).toString(), source);
        QCOMPARE(spy->first().at(1).value<IKcUser*>(), static_cast<IKcUser*>(user));
        if (!switched.isEmpty()) {
            // The user's switch signal moves the highlight onto the chosen source.
            QCOMPARE(popup->cell(source)->styleSheet(), QStringLiteral("background-color:#FFFFFF;"));
        }
    }

    void emptySourceListDisablesFour()
    {
        Users users;
        KcThumbnailList list;
        list.initItems();
        SpeakerTestUser* user = users.add(1, 0);
        list.addUser(user);
        // With an empty list the four source buttons are disabled, and clicks on them are not even
        // reported.
        list.tile(0)->refreshSourceButtons();
        QSignalSpy spy(&list, &KcThumbnailList::signalSwitchVideoSource);
        KcSourcePopup* popup = list.tile(0)->sourcePopup();
        for (const QString& source : kAllSources)
            click(popup->button(source));
        QCOMPARE(spy.size(), 0);
        click(popup->button("ID_VIDEO_SCENARIO_DESKTOP"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(user->calls, QStringList {"switchVideoSource(ID_VIDEO_SCENARIO_DESKTOP,false)"});

        // An announced list enables just what it names.
        user->sources = QStringList {"ID_VIDEO_SCENARIO_STUDENT"};
        list.tile(0)->refreshSourceButtons();
        click(popup->button("ID_VIDEO_SCENARIO_TEACHER"));
        click(popup->button("ID_VIDEO_SCENARIO_STUDENT"));
        // Two clicks but one more report: the teacher button stays disabled because the list names
        // the student alone.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.last().first().toString(), QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
    }

    void canvasAskedOnceUntilReset()
    {
        Users users;
        RecordingClassRoomManager manager;
        KcThumbnail panel;
        panel.setIKcClassRoomManager(&manager);
        panel.initWidget();
        SpeakerTestUser* speaker = users.add(1, 0);
        panel.slotOnUserJoined(speaker);
        QSignalSpy open(&panel, &KcThumbnail::signalOpenNetCanvas);
        QSignalSpy reported(&panel, &KcThumbnail::signalSwitchVideoSource);
        facet::KcToolButton* canvas = panel.thumbnailList()->tile(0)->sourcePopup()->button("ID_VIDEO_SCENARIO_CANVAS");
        click(canvas);
        click(canvas);
        // The first click asks for the canvas. The second is reported as a choice but does not ask
        // again until resetCanvasButton() is called.
        QCOMPARE(open.size(), 1);
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported.last().first().toString(), QStringLiteral("ID_VIDEO_SCENARIO_CANVAS"));
        // The canvas is not switched to as a video source, so the user itself hears nothing.
        QVERIFY(speaker->calls.isEmpty());
        panel.resetCanvasButton();
        click(canvas);
        QCOMPARE(open.size(), 2);
        // While the booth window runs the canvas is not asked for.
        panel.resetCanvasButton();
        setFlags(true, false, false);
        click(canvas);
        QCOMPARE(open.size(), 2);
        // Four clicks give four reports but two requests, because the last one fell while the
        // booth window was running.
        QCOMPARE(reported.size(), 4);
    }

    void onePopupOpen()
    {
        Users users;
        RecordingClassRoomManager manager;
        KcThumbnail panel;
        panel.setIKcClassRoomManager(&manager);
        panel.initWidget();
        panel.slotOnUserJoined(users.add(10, 1));
        panel.slotOnUserJoined(users.add(11, 1));
        KcThumbnailListItem* first = panel.thumbnailList()->tile(1);
        KcThumbnailListItem* second = panel.thumbnailList()->tile(2);
        first->moreButton()->click();
        QVERIFY(!first->sourcePopup()->isHidden());
        second->moreButton()->click();
        // Opening one tile's pop-up closes that of the other, which the panel has to arrange as
        // the tiles are separate widgets.
        QVERIFY(first->sourcePopup()->isHidden());
        QVERIFY(!second->sourcePopup()->isHidden());
        panel.hideSourcePopup();
        QVERIFY(second->sourcePopup()->isHidden());
        // A listener tile offers no desktop or canvas.
        QVERIFY(second->sourcePopup()->cell("ID_VIDEO_SCENARIO_DESKTOP")->isHidden());
        QVERIFY(second->sourcePopup()->cell("ID_VIDEO_SCENARIO_CANVAS")->isHidden());
    }

    void classStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<bool>>("shown"); // start, over, exit
        QTest::newRow("0") << 0 << QList<bool> {true, false, true};
        QTest::newRow("1") << 1 << QList<bool> {false, false, true};
        QTest::newRow("2") << 2 << QList<bool> {false, true, false};
        // A state above 2 shows the same buttons as 2.
        QTest::newRow("7") << 7 << QList<bool> {false, true, false};
    }

    void classStates()
    {
        QFETCH(int, state);
        QFETCH(QList<bool>, shown);
        RecordingClassRoomManager manager;
        KcThumbnail panel;
        panel.setIKcClassRoomManager(&manager);
        panel.initWidget();
        panel.setClassState(state);
        // Asks isHidden() rather than isVisible(): the panel is not shown here, so its children
        // would count as invisible whatever their own state.
        QCOMPARE((QList<bool> {!panel.classStartButton()->isHidden(), !panel.classOverButton()->isHidden(),
                               !panel.exitButton()->isHidden()}),
                 shown);
        // In state 0 the start button is on show but cannot be pressed yet.
        QCOMPARE(panel.classStartButton()->isEnabled(), state != 0);
    }

    void networkPageAndBack()
    {
        RecordingClassRoomManager manager;
        KcThumbnail panel;
        panel.setIKcClassRoomManager(&manager);
        panel.initWidget();
        panel.setClassState(1);
        // Without a network the error page takes the place of the list, and the exit button stays
        // within reach.
        panel.setNetStatus(false);
        QVERIFY(panel.listPage()->isHidden());
        QVERIFY(!panel.errorPage()->isHidden());
        QVERIFY(!panel.exitButton()->isHidden());
        QVERIFY(panel.classOverButton()->isHidden());
        // A null pixmap would mean that the picture was not found under its search path.
        QVERIFY(!panel.errorIcon()->pixmap(Qt::ReturnByValue).isNull());
        panel.setNetStatus(true);
        QVERIFY(!panel.listPage()->isHidden());
        QVERIFY(panel.errorPage()->isHidden());
        // After the network returns the class-over button is shown and the exit button hidden,
        // although setClassState(1) alone does the opposite in classStates().
        QVERIFY(!panel.classOverButton()->isHidden());
        QVERIFY(panel.exitButton()->isHidden());
    }

    void listenerCountAndClassOver()
    {
        Users users;
        RecordingClassRoomManager manager;
        SpeakerTestUser* speaker = users.add(1, 0);
        manager.putUser(1, speaker);
        QList<SpeakerTestUser*> listeners;
        // Four listeners in the manager make the total of 4: the speaker is left out, and so is
        // the offline user, who is not put into the manager.
        for (int uid : {10, 11, 12, 13}) {
            listeners << users.add(uid, 1);
            manager.putUser(uid, listeners.last());
        }
        SpeakerTestUser* offline = users.add(14, 1, UserStatusOffline);
        KcThumbnail panel;
        panel.setIKcClassRoomManager(&manager);
        panel.initWidget();
        QLabel* count = panel.courseHeader()->listenerCountLabel();
        // Listener 10 joins twice, and neither the offline user nor the speaker counts, so six
        // joins bring the number to 3.
        for (IKcUser* user : {static_cast<IKcUser*>(listeners[0]), static_cast<IKcUser*>(listeners[1]),
                              static_cast<IKcUser*>(listeners[0]), static_cast<IKcUser*>(offline),
                              static_cast<IKcUser*>(speaker), static_cast<IKcUser*>(listeners[2])}) {
            panel.updateListenerCount("ID_USER_JOIN", user);
            panel.slotOnUserJoined(user);
        }
        // A join without a user must leave the count as it is.
        panel.updateListenerCount("ID_USER_JOIN", nullptr);
        QVERIFY2(count->text().endsWith(QStringLiteral("3/4")), qPrintable(count->text()));
        panel.updateListenerCount("ID_USER_OFFLINE", listeners[1]);
        QVERIFY2(count->text().endsWith(QStringLiteral("2/4")), qPrintable(count->text()));

        // Raised hands and the network page are set up so that the class over has a badge and an
        // error page to clear, besides the tiles.
        panel.setHandupNumbers(2);
        panel.setNetStatus(false);
        panel.onClassOver();
        QVERIFY(panel.getThumbnailUids().isEmpty());
        QCOMPARE(tileUids(panel.thumbnailList()), (QList<int> {0, 0, 0, 0}));
        QVERIFY(panel.listButton()->badge()->isHidden());
        QVERIFY(!panel.listPage()->isHidden());
        QVERIFY(panel.errorPage()->isHidden());
        // The count starts over.
        panel.updateListenerCount("ID_USER_JOIN", listeners[3]);
        // Without a fresh start this join would make it 3/4, as two listeners were still counted
        // before.
        QVERIFY2(count->text().endsWith(QStringLiteral("1/4")), qPrintable(count->text()));
    }

    void interactionWindowDragAndRestore()
    {
        KcFixedScreenLayout screens({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)});
        // The layout is a local object, so the instance is set back to null at the end of the
        // test, before it goes out of scope.
        KcScreenLayout::setInstance(&screens);
        Users users;
        SpeakerTestUser* user = users.add(10, 1);
        KcInteractiveWidget window;
        window.resize(640, 360);
        window.initWidget();
        window.setIKcUser(user);
        window.move(100, 100);
        window.show();
        // Waits until the window is really on the display, since its position is read and compared
        // from here on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &KcInteractiveWidget::onCloseBtnClick);

        auto drag = [&window](const QPoint& from, const QPoint& to) {
            mouseAt(&window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            mouseAt(&window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            mouseAt(&window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        };
        // Read back instead of taking (100, 100) for granted, because a window manager may place
        // the window elsewhere.
        const QPoint start = window.pos();
        drag(start + QPoint(50, 50), start + QPoint(250, 150));
        // The pointer went from (50, 50) to (250, 150), so the window has to follow by (200, 100).
        const QPoint dragged = start + QPoint(200, 100);
        QCOMPARE(window.pos(), dragged);

        window.fullScreenButton()->click();
        // Full screen is one pixel short of the 1920 by 1080 screen in both directions.
        QCOMPARE(window.geometry(), QRect(0, 0, 1919, 1079));
        QVERIFY(window.fullScreenButton()->isHidden());
        drag(QPoint(500, 500), QPoint(700, 650));
        // In full screen the window cannot be dragged.
        QCOMPARE(window.geometry(), QRect(0, 0, 1919, 1079));

        window.restoreButton()->click();
        // Restoring goes back to the place the window was dragged to, not to where it first
        // opened.
        QCOMPARE(window.geometry(), QRect(dragged, QSize(640, 360)));
        drag(dragged + QPoint(10, 10), dragged + QPoint(40, 30));
        // Dragging works again after the restore.
        QCOMPARE(window.pos(), dragged + QPoint(30, 20));

        // A system close asks to end the interaction like the close button.
        window.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().value<IKcUser*>(), static_cast<IKcUser*>(user));
        KcScreenLayout::setInstance(nullptr);
    }

    void roleDecidesWindowButtons_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("speaker") << 0;
        QTest::newRow("listener") << 1;
    }

    void roleDecidesWindowButtons()
    {
        QFETCH(int, role);
        Users users;
        KcInteractiveWidget window;
        window.resize(640, 360);
        window.initWidget();
        window.setIKcUser(users.add(10, role));
        // In the window of a speaker, role 0, the audio and source buttons are hidden; a
        // listener's window shows both.
        QCOMPARE(window.audioButton()->isHidden(), role == 0);
        QCOMPARE(window.moreButton()->isHidden(), role == 0);
    }

    // Every picture these widgets name, and the hover and disabled looks of the source buttons,
    // is in the built Environment folder.
    void namedPicturesResolve()
    {
        const QStringList sources {"kcthumbnailconstants.h", "kcsourcepopup.cpp", "kcqualityicon.cpp",
                                   "kcthumbnaillistitem.cpp", "kcthumbnail.cpp", "kcinteractivewidget.cpp"};
        // Captures the path after "imageDir:/" up to ".png". A percent sign is not among the
        // allowed characters, so a name with a placeholder for a number is passed over.
        const QRegularExpression named(QStringLiteral("imageDir:/([A-Za-z0-9_/]+\\.png)"));
        int seen = 0;
        for (const QString& name : sources) {
            QFile file(QStringLiteral(KC_SOURCE_DIR "/speaker_scenario/") + name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = named.globalMatch(text); it.hasNext();) {
                const QString path = it.next().captured(1);
                QStringList variants {path};
                if (path.contains("NORMAL"))
                    variants << QString(path).replace("NORMAL", "HOVER") << QString(path).replace("NORMAL", "DISABLE");
                // A path with NORMAL in it is looked up three times, also with HOVER and with
                // DISABLE in its place; other paths once.
                for (const QString& p : variants) {
                    QVERIFY2(QFile::exists(QStringLiteral(KC_BIN_DIR "/Environment/images/") + p), qPrintable(p));
                    ++seen;
                }
            }
        }
        // Guards against a pattern that matches nothing, with which the loops above would pass
        // without checking a file.
        QVERIFY(seen > 0);
    }

    void cleanupTestCase()
    {
        // Null when no test asked for the classroom or when joining failed; there is no lesson to
        // leave then.
        if (!m_classroom)
            return;
        m_classroom->leaveClassRoom();
        m_classroom->clearUsers();
        // Detached here because the forwarder is destroyed with the test object, while the manager
        // is not owned by it.
        m_classroom->setEventHandler(nullptr);
    }

private:
    // The classroom manager over the local RTC engine, in a lesson as its speaker; made once.
    IKcClassRoomManager* speakerClassroom()
    {
        if (m_classroom)
            return m_classroom;
        // The application properties are set before the factory is called, so they are in place
        // when the manager is made.
        qApp->setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        qApp->setProperty("uid", QStringLiteral("200101"));
        IKcClassRoomManager* classroom = KcEngineFactory::createClassroomManager(nullptr);
        if (!classroom)
            return nullptr;
        m_forwarder = std::make_unique<QualityForwarder>(classroom);
        // Set before joining, so that no report from the lesson is missed.
        classroom->setEventHandler(m_forwarder.get());
        m_rtc = std::make_unique<kcrtc::RtcTestControl>(classroom->getEngine()->getRtcEngine());
        const QJsonObject course {{"sc_id", "5001"},
                                  {"sc_course_number", QStringLiteral("panel-%1").arg(QCoreApplication::applicationPid())},
                                  {"type", 1},
                                  {"e_code", "200101"}};
        if (!m_rtc->isValid() || classroom->joinClassRoomAsSpeaker(course) != 0 || !classroom->getLocalUser()) {
            // Takes the forwarder out again, since the next attempt replaces it and would leave
            // the manager with a dead pointer.
            classroom->setEventHandler(nullptr);
            return nullptr;
        }
        m_classroom = classroom;
        return m_classroom;
    }

    // First among the members, so it is set up before the others and torn down after them.
    KcTestRoots m_roots;
    IKcClassRoomManager* m_classroom = nullptr;
    std::unique_ptr<QualityForwarder> m_forwarder;
    std::unique_ptr<kcrtc::RtcTestControl> m_rtc;
};

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(TestSpeakerPanel)
#include "tst_speakerpanel.moc"
