#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QVariant>

class QObject;

// One drawn thing on a canvas page. Deleting it through this interface frees the item.
class IKcCanvasItem
{
public:
    virtual ~IKcCanvasItem() = default;
    // "ID" and "isStroke" of a stroke; an invalid value for an unknown name.
    virtual QVariant property(const QString& name) = 0;
    // A QGraphicsObject: its QGraphicsItem answers "org.qt-project.Qt.QGraphicsItem".
    virtual QObject* getObject() = 0;
    // Writes the item with its "Type"; fromJson reads the same shape back.
    virtual void toJson(QJsonObject& out) = 0;
    virtual void fromJson(QJsonObject& in) = 0;
    // Stretches the item's geometry around origin.
    virtual void scaleItem(QPointF origin, float sx, float sy) = 0;
};
