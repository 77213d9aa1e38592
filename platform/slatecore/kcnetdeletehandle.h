#pragma once

#include "ikcmodule.h"
#include "ikcmodulenetdelete.h"

#include <QObject>

struct KcNetAttachment;

// A handle onto the Foundation plug-in's network eraser: what is attached through it stays with
// the plug-in when the handle is deleted.
class KcNetDeleteHandle : public QObject, public IKcModule, public IKcModuleNetDelete
{
    Q_OBJECT
    Q_INTERFACES(IKcModuleNetDelete)

public:
    explicit KcNetDeleteHandle(KcNetAttachment* attachment);

    void setModuleProperty(const QString& name, const QVariant& value) override;
    void setModuleProperties(const QVariantMap& properties) override;
    QObject* getObject() override;
    void replayDown(QPointF point, QVariantMap params) override;
    void replayMove(QPointF point, QVariantMap params) override;
    void replayUp(QPointF point, QVariantMap params) override;
    void replayR(QVariantMap params) override;

    void attachEventCenter(IKcEventCenter* center) override;
    void setUid(int uid) override;
    void setDeleteOption(int option) override;

private:
    KcNetAttachment* m_net = nullptr;
};
