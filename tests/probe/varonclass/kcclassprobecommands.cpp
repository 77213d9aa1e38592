/*
 * Answers probe requests by inspecting or driving the live classroom program. install() registers
 * the handlers under their command names; a handler takes the request object and returns the
 * members of its answer, or KcProbeServer::fail() with a reason. An empty object therefore means
 * plain success. Apart from the test clock the handlers keep no state of their own: they look up
 * windows, users and engines anew for each request. They touch widgets directly, so they have to
 * run on the GUI thread.
 */
#include "kcclassprobecommands.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"
#include "kcbasevideowidget.h"
#include "kccentercefwidget.h"
#include "kcenginefactory.h"
#include "kcim.h"
#include "kcprobeserver.h"
#include "kcsystemclock.h"
#include "classroom_widgets/kctoolbutton.h"
#include "rtctestcontrol.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

namespace {

// The application properties "state" reports.
const char* const kStateProperties[] = {"uid", "courseid", "isOnNetCanvas", "isInteractiving",
                                        "VisualizerRunning", "canvasWidth", "canvasHeight"};

// The run-time class, with its namespace if it has one. A class without Q_OBJECT reports its
// nearest base that has it.
QString className(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// A top-level window by class name; a visible one before a hidden one.
QWidget* topLevel(const QString& name)
{
    // Remembers the first hidden match and returns it only if the loop finds no visible one; null
    // means no window of that class.
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (className(top) != name)
            continue;
        if (top->isVisible())
            return top;
        if (!hidden)
            hidden = top;
    }
    return hidden;
}

// Works through the "text" property, so labels, buttons and line edits need no cases of their own.
// A widget without it gives an empty text.
QString widgetText(const QWidget* widget)
{
    const QVariant text = widget->property("text");
    return text.canConvert<QString>() ? text.toString() : QString();
}

// An empty name would match every widget without an object name, which is why click() refuses one
// beforehand.
bool matches(const QWidget* widget, const QString& name)
{
    return widget->objectName() == name || widget->property("ID").toString() == name || widgetText(widget) == name
           || className(widget) == name;
}

// A classroom tool button keeps an enabled state of its own (its picture) beside the widget's.
bool isEnabled(const QWidget* widget)
{
    // The cast is null for other widgets, and for them the widget's own state decides. A tool
    // button must be enabled in both ways.
    const auto* toolButton = qobject_cast<const kcfacet::KcToolButton*>(widget);
    return widget->isEnabled() && (!toolButton || toolButton->isButtonEnabled());
}

// The parent widget's object name, or its class when it has none.
QString parentName(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return QString();
    return parent->objectName().isEmpty() ? className(parent) : parent->objectName();
}

QJsonObject describe(const QWidget* widget)
{
    return QJsonObject{{"objectName", widget->objectName()},
                       {"ID", widget->property("ID").toString()},
                       {"class", className(widget)},
                       {"text", widgetText(widget)},
                       {"visible", widget->isVisible()},
                       // Shown itself, though its window may be hidden (the hand-up bar's badge).
                       {"hidden", widget->isHidden()},
                       {"parent", parentName(widget)},
                       {"enabled", isEnabled(widget)},
                       {"styleSheet", widget->styleSheet()}};
}

// The local RTC layer's engines as the classroom set them up.
QJsonArray rtcEngines()
{
    QJsonArray engines;
    for (kcrtc::IRtcEngine* engine : kcrtc::RtcTestControl::liveEngines()) {
        const kcrtc::RtcTestControl control(engine);
        const kcrtc::VideoEncoderConfiguration encoder = control.encoderConfiguration();
        QJsonArray remotes;
        // JSON numbers are doubles, hence the explicit conversion of the user ids.
        for (const kcrtc::UserId uid : control.remoteUsers())
            remotes.append(double(uid));
        engines.append(QJsonObject{{"joined", control.isJoined()},
                                   {"remotes", remotes},
                                   {"channel", control.channel()},
                                   {"uid", double(control.localUid())},
                                   {"clientRole", control.clientRole()},
                                   {"encoder", QJsonObject{{"width", encoder.width},
                                                           {"height", encoder.height},
                                                           {"frameRate", encoder.frameRate}}}});
    }
    return engines;
}

// The lesson's participants as the classroom manager holds them; none before the first lesson.
QJsonArray users()
{
    QJsonArray list;
    IKcClassRoomManager* manager = KcEngineFactory::classroomManager();
    if (!manager)
        return list;
    // A QMap, so the list comes in ascending key order whatever order the participants joined in.
    const QMap<unsigned, IKcUser*> all = manager->getUsers();
    for (IKcUser* user : all) {
        list.append(QJsonObject{{"uid", user->getUid()},
                                {"role", user->getRole()},
                                {"status", int(user->getStatus())},
                                {"hand", user->isHandup()},
                                {"audioMuted", user->isAudioMuted()},
                                {"videoMuted", user->isVideoMuted()},
                                {"source", user->getCurrentVideoSource()}});
    }
    return list;
}

// Every video tile on screen: its window, the widget holding it and the participant it shows
// (-1: nobody).
QJsonArray tiles()
{
    QJsonArray list;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // The search is recursive, and isVisible() is false below a hidden parent, so tiles on a
        // hidden page are left out as well.
        for (KcBaseVideoWidget* tile : top->findChildren<KcBaseVideoWidget*>()) {
            if (!tile->isVisible())
                continue;
            IKcUser* user = tile->getIKcUser();
            const QWidget* holder = tile->parentWidget();
            list.append(QJsonObject{{"window", className(top)},
                                    {"objectName", tile->objectName()},
                                    {"holder", holder ? className(holder) : QString()},
                                    {"uid", user ? user->getUid() : -1}});
        }
    }
    return list;
}

QJsonObject state(const QJsonObject&)
{
    QJsonObject properties;
    // A property the program has not set yet is still reported, as JSON null, so the set of keys
    // is the same in every answer.
    for (const char* name : kStateProperties)
        properties.insert(QLatin1String(name), QJsonValue::fromVariant(qApp->property(name)));
    // Visible windows only, whereas topLevel() also finds hidden ones: "widgets" can describe a
    // window that is not listed here.
    QJsonArray windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            windows.append(className(top));
    }
    return QJsonObject{{"scenario", qApp->property("currentScenarioId").toString()},
                       {"properties", properties},
                       {"windows", windows},
                       {"users", users()},
                       {"tiles", tiles()},
                       {"im", QJsonObject{{"connected", KcIM::getInstance()->isConnected()},
                                          {"groups", QJsonArray::fromStringList(KcIM::getInstance()->joinedGroups())}}},
                       {"rtc", rtcEngines()}};
}

QJsonObject widgets(const QJsonObject& request)
{
    // A missing "window" reads as an empty name, which no class has, so it ends in the same
    // refusal as an unknown one.
    QWidget* top = topLevel(request.value("window").toString());
    if (!top)
        return KcProbeServer::fail("no top-level window of that class");
    QJsonArray list{describe(top)};
    // Takes in descendants at every depth, hidden ones too; their "visible" and "hidden" members
    // tell them apart.
    for (const QWidget* child : top->findChildren<QWidget*>())
        list.append(describe(child));
    return QJsonObject{{"window", className(top)}, {"widgets", list}};
}

// A left press and release at the widget's centre, delivered as the window system's would be.
void clickAt(QWidget* widget)
{
    // In the widget's own coordinates: a widget of 100 by 40 pixels is clicked at (49, 19).
    const QPoint centre = widget->rect().center();
    const QPoint global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The last button argument is the state after the event: the left button is held after the
    // press, and none after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QJsonObject click(const QJsonObject& request)
{
    const QString name = request.value("name").toString();
    if (name.isEmpty())
        return KcProbeServer::fail("no widget name");
    const QJsonValue index = request.value("index");
    // A missing index is allowed and means 0. toInt(-1) gives -1 for a fraction, so 1.5 is refused
    // like -1, and the text "2" fails isDouble().
    if (!index.isUndefined() && !(index.isDouble() && index.toInt(-1) >= 0))
        return KcProbeServer::fail("index must be a whole number from 0");
    QList<QWidget*> tops;
    if (request.contains("window")) {
        QWidget* top = topLevel(request.value("window").toString());
        if (!top)
            return KcProbeServer::fail("no top-level window of that class");
        tops.append(top);
    } else {
        // Hidden windows are in this list as well; the loop below skips them.
        tops = QApplication::topLevelWidgets();
    }
    // Counts matches across all the windows searched, not within each one.
    int wanted = index.toInt(0);
    for (QWidget* top : qAsConst(tops)) {
        if (!top->isVisible())
            continue;
        QList<QWidget*> candidates{top};
        candidates += top->findChildren<QWidget*>();
        for (QWidget* widget : qAsConst(candidates)) {
            // The order of the tests matters: the counter goes down only for a visible widget that
            // matches. With index 2 the first two matches are skipped (2 > 0, 1 > 0) and the third
            // is clicked, as 0 > 0 is false.
            if (!widget->isVisible() || !matches(widget, name) || wanted-- > 0)
                continue;
            // Read before the click, whose handlers may change it. A disabled widget is still sent
            // the events and reported as found, with "enabled" false, so callers must look at that
            // member.
            const bool enabled = isEnabled(widget);
            clickAt(widget);
            return QJsonObject{{"class", className(widget)}, {"enabled", enabled}};
        }
    }
    return KcProbeServer::fail("no visible widget of that name");
}

QJsonObject closeWindow(const QJsonObject& request)
{
    QWidget* top = topLevel(request.value("window").toString());
    if (!top)
        return KcProbeServer::fail("no top-level window of that class");
    // A window may refuse to close. That is no failure of the command: the answer is still ok,
    // with "closed" false.
    return QJsonObject{{"closed", top->close()}};
}

// What the course page's bridge hands over: uid, the classroom's part and the course record.
QJsonObject enterCourse(const QJsonObject& request)
{
    const QString uid = request.value("uid").toString();
    const QJsonValue type = request.value("type");
    const QJsonValue course = request.value("course");
    // All three are checked before a page is looked for, so a malformed request gets this error
    // even when no course page exists.
    if (uid.isEmpty() || !type.isDouble() || !course.isObject())
        return KcProbeServer::fail("enterCourse needs \"uid\" (text), \"type\" (number) and \"course\" (object)");
    // Hidden windows are searched too, and the first course page found takes the call.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* page = top->findChild<KcCenterCefWidget*>()) {
            // The position in the list gives each value its meaning; the course travels as JSON
            // text, not as an object.
            page->enterCourse(QVariantList{uid, type.toInt(),
                                           QString::fromUtf8(QJsonDocument(course.toObject()).toJson(QJsonDocument::Compact))});
            return {};
        }
    }
    return KcProbeServer::fail("no course page");
}

QJsonObject setClock(const QJsonObject& request)
{
    // Text without a time zone is taken as local time; "tomorrow" gives an invalid date-time and
    // is refused.
    const QDateTime time = QDateTime::fromString(request.value("time").toString(), Qt::ISODate);
    if (!time.isValid())
        return KcProbeServer::fail("\"time\" must be a local date-time such as 2026-03-02T09:59:56");
    KcSystemClock::instance()->setTestTime(time);
    return {};
}

QJsonObject grabWindow(KcProbeServer* server, const QJsonObject& request)
{
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString name = request.value("name").toString();
    // Neither a dot nor a slash is allowed, so the picture cannot land outside the artifacts
    // folder, and ".png" is the only extension.
    if (!fileName.match(name).hasMatch())
        return KcProbeServer::fail("\"name\" must be 1 to 64 letters, digits, '_' or '-'");
    QWidget* top = topLevel(request.value("window").toString());
    if (!top)
        return KcProbeServer::fail("no top-level window of that class");
    const QString path = QDir(server->artifactsDir()).filePath(name + QStringLiteral(".png"));
    // mkpath() also succeeds when the folder exists, so the first picture creates it and later
    // ones reuse it. The same name overwrites the earlier picture.
    if (!QDir().mkpath(server->artifactsDir()) || !top->grab().save(path, "PNG"))
        return KcProbeServer::fail("cannot write the picture");
    return QJsonObject{{"file", path}};
}

} // namespace

namespace KcClassProbeCommands {

void install(KcProbeServer* server)
{
    server->addCommand("state", state);
    server->addCommand("widgets", widgets);
    server->addCommand("click", click);
    server->addCommand("close", closeWindow);
    server->addCommand("enterCourse", enterCourse);
    server->addCommand("clock", setClock);
    // The one handler that needs the server, for its artifacts folder. The captured pointer is
    // kept in that same server's command table.
    server->addCommand("grab", [server](const QJsonObject& r) { return grabWindow(server, r); });
}

} // namespace KcClassProbeCommands
