#include "kclessonprobes.h"

#include <QJsonDocument>

namespace KcLessonProbes {

QJsonObject state(const KcClassroomProcess& classroom)
{
    return classroom.probe().ask({{"cmd", "state"}});
}

QString dump(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)).left(4000);
}

// The uids shown by the visible tiles of window, in the probe's order.
QList<int> tileUids(const QJsonObject& state, const QString& window)
{
    QList<int> uids;
    for (const QJsonValue& tile : state.value("tiles").toArray()) {
        if (tile.toObject().value("window").toString() == window)
            uids.append(tile.toObject().value("uid").toInt(-1));
    }
    return uids;
}

// The widgets of a top-level window whose text is text.
QJsonArray widgetsWithText(const KcClassroomProcess& classroom, const QString& window, const QString& text)
{
    QJsonArray found;
    for (const QJsonValue& widget : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        if (widget.toObject().value("text").toString() == text)
            found.append(widget);
    }
    return found;
}

// The shown (not hidden) badge labels of a window whose parent widget is of class parent, as texts.
QStringList badges(const KcClassroomProcess& classroom, const QString& window, const QString& parent)
{
    QStringList texts;
    for (const QJsonValue& value : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        const QJsonObject widget = value.toObject();
        if (widget.value("class").toString() == QLatin1String("QLabel") && widget.value("parent").toString() == parent
            && !widget.value("hidden").toBool(true) && !widget.value("text").toString().isEmpty())
            texts.append(widget.value("text").toString());
    }
    return texts;
}

// A widget of a window by object name (the first one).
QJsonObject widgetNamed(const KcClassroomProcess& classroom, const QString& window, const QString& name)
{
    for (const QJsonValue& value : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
        if (value.toObject().value("objectName").toString() == name)
            return value.toObject();
    }
    return {};
}

// The encoder size of the engine in the lesson's channel, "WxH"; empty when none joined.
QString encoderSize(const KcClassroomProcess& classroom)
{
    for (const QJsonValue& engine : state(classroom).value("rtc").toArray()) {
        if (!engine.toObject().value("joined").toBool())
            continue;
        const QJsonObject encoder = engine.toObject().value("encoder").toObject();
        return QStringLiteral("%1x%2").arg(encoder.value("width").toInt()).arg(encoder.value("height").toInt());
    }
    return QString();
}

// The listener's own audio as its engine holds it (true: muted); undefined before it is known.
QJsonValue ownAudioMuted(const KcClassroomProcess& listener)
{
    for (const QJsonValue& user : state(listener).value("users").toArray()) {
        if (user.toObject().value("uid").toInt() == QString(kListenerUid).toInt())
            return user.toObject().value("audioMuted");
    }
    return QJsonValue::Undefined;
}

// The picture the listener's audio icon shows: "opened", "closed" or empty.
QString audioIcon(const KcClassroomProcess& listener)
{
    for (const QJsonValue& widget : listener.probe().ask({{"cmd", "widgets"}, {"window", kListenerWindow}}).value("widgets").toArray()) {
        const QString style = widget.toObject().value("styleSheet").toString();
        if (style.contains(QLatin1String("ID_AUDIO_OPENED")))
            return QStringLiteral("opened");
        if (style.contains(QLatin1String("ID_AUDIO_CLOSED")))
            return QStringLiteral("closed");
    }
    return QString();
}

// The status of a participant as the classroom manager of classroom holds it; -1 when unknown.
int userStatus(const KcClassroomProcess& classroom, const char* uid)
{
    for (const QJsonValue& user : state(classroom).value("users").toArray()) {
        if (user.toObject().value("uid").toInt() == QString(uid).toInt())
            return user.toObject().value("status").toInt(-1);
    }
    return -1;
}

// The time the speaker's count-down label shows; empty when none.
QString countDown(const KcClassroomProcess& speaker)
{
    for (const QJsonValue& widget : speaker.probe().ask({{"cmd", "widgets"}, {"window", kCountDownWindow}}).value("widgets").toArray()) {
        if (widget.toObject().value("class").toString() == QLatin1String("QPushButton"))
            return widget.toObject().value("text").toString();
    }
    return QString();
}

// Whether the home screen shows its notice that this classroom was signed in elsewhere.
bool kickOffNoticeShown(const KcClassroomProcess& classroom)
{
    return widgetNamed(classroom, kHomeWindow, "kickOffDialog").value("visible").toBool();
}

// Whether the classroom's canvas program runs and shows its page.
bool canvasShown(const KcClassroomProcess& classroom)
{
    return classroom.canvasPid() > 0
           && classroom.canvasProbe().ask({{"cmd", "items"}, {"view", kCanvasView}}).value("items").isArray();
}

// Draws a short stroke on the classroom's canvas through its probe; the new stroke's "uid,oid",
// empty when the page did not gain exactly one.
QString drawStroke(const KcClassroomProcess& classroom, int x, int y)
{
    const KcProbeClient& probe = classroom.canvasProbe();
    const QStringList before = probe.strokes(kCanvasView);
    const auto at = [](const char* command, int px, int py) {
        return QJsonObject{{"cmd", command}, {"view", kCanvasView}, {"x", px}, {"y", py}};
    };
    for (const QJsonObject& step : {at("press", x, y), at("move", x + 30, y + 20), at("release", x + 60, y + 40)}) {
        const QJsonObject answer = probe.ask(step);
        if (!answer.value("ok").toBool()) {
            qWarning().noquote() << "drawing on" << classroom.folder() << "failed at" << dump(step) << ":" << dump(answer);
            return QString();
        }
    }
    QStringList added = probe.strokes(kCanvasView);
    for (const QString& key : before)
        added.removeOne(key);
    if (added.size() != 1)
        qWarning().noquote() << "drawing on" << classroom.folder() << "added" << added << "to" << before;
    return added.size() == 1 ? added.first() : QString();
}

// Whether the classroom shows the shared whiteboard (its "isOnNetCanvas").
bool onNetCanvas(const KcClassroomProcess& classroom)
{
    return state(classroom).value("properties").toObject().value("isOnNetCanvas").toBool();
}

// The canvas size the classroom's canvas program reported.
QSizeF canvasSize(const KcClassroomProcess& classroom)
{
    const QJsonObject properties = state(classroom).value("properties").toObject();
    return QSizeF(properties.value("canvasWidth").toVariant().toDouble(),
                  properties.value("canvasHeight").toVariant().toDouble());
}

// The centre of the stroke's item on the classroom's page; null when it is not there.
QPointF strokeCentre(const KcClassroomProcess& classroom, const QString& key)
{
    const QList<QJsonObject> geometries = classroom.canvasProbe().strokeGeometries(kCanvasView, key);
    if (geometries.size() != 1)
        return QPointF();
    const QJsonObject g = geometries.first();
    return QPointF(g.value("x").toDouble() + g.value("width").toDouble() / 2,
                   g.value("y").toDouble() + g.value("height").toDouble() / 2);
}

// How often the stroke "uid,oid" is on the classroom's canvas page.
int strokesOnPage(const KcClassroomProcess& classroom, const QString& key)
{
    return classroom.canvasProbe().strokes(kCanvasView).count(key);
}

bool inCourseGroup(const KcClassroomProcess& classroom)
{
    const QJsonObject shown = state(classroom);
    const QJsonObject im = shown.value("im").toObject();
    const QString course = shown.value("properties").toObject().value("courseid").toString();
    return im.value("connected").toBool() && !course.isEmpty() && im.value("groups").toArray().contains(course);
}

bool click(const KcClassroomProcess& classroom, const QJsonObject& target)
{
    QJsonObject request = target;
    request.insert("cmd", "click");
    return classroom.probe().ok(request);
}

// The speaker's control panel hides itself after a while, leaving the hand-up bar: a click on the
// bar brings it back, as the teacher's would.
bool showPanel(const KcClassroomProcess& speaker)
{
    const auto panelShown = [&speaker] { return state(speaker).value("windows").toArray().contains(kPanelWindow); };
    if (panelShown())
        return true;
    return click(speaker, {{"window", kHandUpBar}, {"name", "backwidget"}}) && kcWaitFor(panelShown, kWaitMs);
}

// The listener's tool bar hides itself after a while; a press on the window toggles it, as the
// teacher's would.
bool showToolBar(const KcClassroomProcess& listener)
{
    const auto shown = [&listener] { return widgetNamed(listener, kListenerWindow, kHandUpButton).value("visible").toBool(); };
    for (int i = 0; i < 2 && !shown(); ++i) {
        if (!click(listener, {{"window", kListenerWindow}, {"name", kListenerWindow}}))
            return false;
    }
    return kcWaitFor(shown, kWaitMs);
}

bool pressHandButton(const KcClassroomProcess& listener)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (showToolBar(listener) && click(listener, {{"window", kListenerWindow}, {"name", kHandUpButton}}))
            return true;
    }
    return false;
}

// Confirms the question dialog shown in window (a window of its own or inside the screen's): the
// first button of its button bar (the OK button).
bool confirmDialog(const KcClassroomProcess& classroom, const char* window)
{
    QString okText;
    const bool shown = kcWaitFor([&] {
        for (const QJsonValue& value : classroom.probe().ask({{"cmd", "widgets"}, {"window", window}}).value("widgets").toArray()) {
            const QJsonObject widget = value.toObject();
            if (widget.value("class").toString() == QLatin1String("QPushButton") && widget.value("visible").toBool()
                && widget.value("parent").toString() == QLatin1String("ContentWidget")
                && !widget.value("text").toString().isEmpty()) {
                okText = widget.value("text").toString();
                return true;
            }
        }
        return false;
    }, kWaitMs);
    return shown && click(classroom, {{"window", window}, {"name", okText}});
}

} // namespace KcLessonProbes
