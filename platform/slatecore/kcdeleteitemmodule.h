#pragma once

#include "ikcmodule.h"
#include "ikcmodulenetdelete.h"
#include "kccanvastool.h"

#include <QObject>
#include <QPointer>

class KcCanvas;
struct KcNetAttachment;

// The stroke eraser: a stroke the pointer touches leaves the page (one undo step per touch) and
// is reported as "dels" of its author.
class KcDeleteItemModule : public QObject, public IKcModule, public IKcModuleNetDelete, public KcCanvasTool
{
    Q_OBJECT
    Q_INTERFACES(IKcModuleNetDelete)

public:
    // attachment (the Foundation plug-in's, may be null) says where erases are reported.
    KcDeleteItemModule(KcNetAttachment* attachment, QObject* parent);

    void setModuleProperty(const QString& name, const QVariant& value) override;
    void setModuleProperties(const QVariantMap& properties) override;
    QObject* getObject() override;
    // The eraser draws nothing from outside: remote erases come as "dels" commands.
    void replayDown(QPointF point, QVariantMap params) override;
    void replayMove(QPointF point, QVariantMap params) override;
    void replayUp(QPointF point, QVariantMap params) override;
    void replayR(QVariantMap params) override;

    void attachEventCenter(IKcEventCenter* center) override;
    void setUid(int uid) override;
    void setDeleteOption(int option) override;

    void toolPress(const QPointF& point) override;
    void toolMove(const QPointF& point) override;
    void toolRelease(const QPointF& point) override;

private:
    void eraseAt(const QPointF& point);

    KcNetAttachment* m_net = nullptr;
    QPointer<KcCanvas> m_canvas;
};
