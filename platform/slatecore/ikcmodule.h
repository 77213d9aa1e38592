#pragma once

#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QObject;

// A tool of the canvas (pen, eraser) or a handle onto one; deleting it frees the module or handle.
class IKcModule
{
public:
    virtual ~IKcModule() = default;
    // "Canvas" takes an IKcCanvas* in the variant; other names are tool properties ("Color", "Width").
    virtual void setModuleProperty(const QString& name, const QVariant& value) = 0;
    virtual void setModuleProperties(const QVariantMap& properties) = 0;
    virtual QObject* getObject() = 0;
    // Draws a stroke from outside, point by point; params carry "uid", "oid", "Color", "Width".
    virtual void replayDown(QPointF point, QVariantMap params) = 0;
    virtual void replayMove(QPointF point, QVariantMap params) = 0;
    virtual void replayUp(QPointF point, QVariantMap params) = 0;
    // Ends the stroke without a further point.
    virtual void replayR(QVariantMap params) = 0;
};
