/*
 * Declares a pen action that adds no state of its own: the Width and Resource properties read and
 * write through accessors inherited from KcPenAction, which the using-declarations make public
 * here. The signals are declared for changes of the width, the resource and the whole property
 * object.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenaction.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace ControllerAction {

// The pen that paints a texture picture; pen events never change its width.
class KCCONTROLLERACTION_EXPORT KcTextureStrokeAction : public KcPenAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(QString Resource READ resource WRITE setResource)

public:
    KcTextureStrokeAction(IKcSwitchModuleController* controller, QObject* parent);

    using KcPenAction::width;
    using KcPenAction::setWidth;
    using KcPenAction::resource;
    using KcPenAction::setResource;

signals:
    void signalStrokeChangWidth(int nWidth);
    void signalStrokeChangResource(QString resource);
    void signalStrokePropertyChange(QJsonObject info);

public slots:
    void slotChangePropertyInfo(QJsonObject info);
};

} // namespace ControllerAction
