#pragma once

#include "ikcmodule.h"
#include "ikcmodulenetsmooth.h"

#include <QObject>

struct KcNetAttachment;

// A handle onto the Strokes plug-in's network pen: what is attached through it stays with the
// plug-in when the handle is deleted.
class KcNetSmoothHandle : public QObject, public IKcModule, public IKcModuleNetSmooth
{
    Q_OBJECT
    Q_INTERFACES(IKcModuleNetSmooth)

public:
    explicit KcNetSmoothHandle(KcNetAttachment* attachment);

    // A handle draws nothing: the pen tools and replay modules do.
    void setModuleProperty(const QString& name, const QVariant& value) override;
    void setModuleProperties(const QVariantMap& properties) override;
    QObject* getObject() override;
    void replayDown(QPointF point, QVariantMap params) override;
    void replayMove(QPointF point, QVariantMap params) override;
    void replayUp(QPointF point, QVariantMap params) override;
    void replayR(QVariantMap params) override;

    void attachEventCenter(IKcEventCenter* center) override;
    void setUid(int uid) override;
    // The local pen's stroke in progress.
    IKcCanvasItem* currentItem() override;

private:
    KcNetAttachment* m_net = nullptr;
};
