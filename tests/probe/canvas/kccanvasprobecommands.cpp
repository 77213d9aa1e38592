/*
 * Finds, drives and reads the running program's widgets on request, through handlers that
 * install() registers by name. Each handler takes the request object and returns a reply object,
 * where an empty one means success because the server adds "ok" itself. Widgets are looked up
 * afresh for each request, so no widget pointer is kept between requests. Mouse events are
 * delivered with sendEvent(), so the target's own handlers have run before the reply is built.
 */
#include "kccanvasprobecommands.h"

#include "kcprobeserver.h"

#include <QAbstractButton>
#include <QAbstractGraphicsShapeItem>
#include <QApplication>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPen>

namespace {

QJsonObject rectJson(const QRectF& rect)
{
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

// The class name must match exactly: a view whose meta-object names a subclass is not found as
// "QGraphicsView".
bool named(const QObject* object, const QString& name)
{
    return object->objectName() == name || QString::fromLatin1(object->metaObject()->className()) == name
           || object->property("ID").toString() == name;
}

// The index-th visible match (several tool-bar buttons share one object name).
template<typename T>
T* findVisible(const QString& name, int index = 0)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // index-- stands last in the condition, so it counts down only on a match: with index 1
        // the first match tests 1 == 0 and leaves 0, and the second match is returned. The
        // top-level widget is tested apart because findChildren() does not include it.
        if (auto* self = qobject_cast<T*>(top); self && named(self, name) && index-- == 0)
            return self;
        for (T* child : top->findChildren<T*>()) {
            if (child->isVisible() && named(child, name) && index-- == 0)
                return child;
        }
    }
    return nullptr;
}

void sendMouse(QWidget* target, QEvent::Type type, const QPointF& local)
{
    // A move has no button as its cause but still reports the left one as held, so the target sees
    // a drag; a release names the left button as its cause, with none held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->mapToGlobal(local.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QJsonObject windows(const QJsonObject&)
{
    QJsonArray list;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        list.append(QJsonObject{{"class", top->metaObject()->className()},
                                {"objectName", top->objectName()},
                                {"title", top->windowTitle()},
                                {"geometry", rectJson(top->geometry())}});
    }
    return QJsonObject{{"windows", list}};
}

QJsonObject property(const QJsonObject& request)
{
    const QString name = request.value("name").toString();
    if (name.isEmpty())
        return KcProbeServer::fail("no property name");
    const QVariant value = qApp->property(name.toUtf8().constData());
    // An unset property gives an invalid QVariant, reported as "exists" false with a null value.
    return QJsonObject{{"name", name}, {"exists", value.isValid()}, {"value", QJsonValue::fromVariant(value)}};
}

QJsonObject mouse(const QJsonObject& request, QEvent::Type type)
{
    QGraphicsView* view = findVisible<QGraphicsView>(request.value("view").toString());
    if (!view)
        return KcProbeServer::fail("no visible view of that name");
    const QJsonValue x = request.value("x");
    const QJsonValue y = request.value("y");
    if (!x.isDouble() || !y.isDouble())
        return KcProbeServer::fail("x and y must be numbers");
    // A scroll area takes mouse input through its viewport, so the event goes there and not to the
    // view itself.
    sendMouse(view->viewport(), type, QPointF(x.toDouble(), y.toDouble()));
    return {};
}

// A QAbstractButton is clicked; any other widget (the picture buttons) gets a press and a release
// at its centre.
QJsonObject click(const QJsonObject& request)
{
    const QJsonValue index = request.value("index");
    // toInt(-1) gives -1 for a number with a fraction, so 1.5 is refused along with -1 and "1"; a
    // missing index passes and becomes 0 below.
    if (!index.isUndefined() && !(index.isDouble() && index.toInt(-1) >= 0))
        return KcProbeServer::fail("index must be a whole number from 0");
    QWidget* widget = findVisible<QWidget>(request.value("button").toString(), index.toInt(0));
    if (!widget)
        return KcProbeServer::fail("no visible button of that name");
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
        return {};
    }
    const QPointF centre = QRectF(widget->rect()).center();
    sendMouse(widget, QEvent::MouseButtonPress, centre);
    sendMouse(widget, QEvent::MouseButtonRelease, centre);
    return {};
}

QJsonObject items(const QJsonObject& request)
{
    QGraphicsView* view = findVisible<QGraphicsView>(request.value("view").toString());
    if (!view || !view->scene())
        return KcProbeServer::fail("no visible view of that name");
    QJsonArray list;
    // Ascending order lists the items from the bottom of the stack to the top.
    for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
        QJsonObject entry{{"geometry", rectJson(item->sceneBoundingRect())}};
        if (QGraphicsObject* object = item->toGraphicsObject()) {
            entry.insert("ID", object->property("ID").toString());
            entry.insert("isStroke", object->property("isStroke").toBool());
        }
        // QGraphicsItem is no QObject, so qobject_cast cannot be used; an item that is no shape
        // gets no "colour" entry.
        if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item))
            entry.insert("colour", shape->pen().color().name(QColor::HexArgb));
        list.append(entry);
    }
    return QJsonObject{{"items", list}};
}

} // namespace

namespace KcCanvasProbeCommands {

void install(KcProbeServer* server)
{
    server->addCommand("windows", windows);
    server->addCommand("property", property);
    server->addCommand("press", [](const QJsonObject& r) { return mouse(r, QEvent::MouseButtonPress); });
    server->addCommand("move", [](const QJsonObject& r) { return mouse(r, QEvent::MouseMove); });
    server->addCommand("release", [](const QJsonObject& r) { return mouse(r, QEvent::MouseButtonRelease); });
    server->addCommand("click", click);
    server->addCommand("items", items);
}

} // namespace KcCanvasProbeCommands
