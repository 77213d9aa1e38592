/*
 * Writes the event centre and uid into the plug-in's shared record and reads the local stroke back
 * from it. The record must not be null and must outlive the handle.
 */
#include "kcnetsmoothhandle.h"

#include "kcnetattachment.h"

KcNetSmoothHandle::KcNetSmoothHandle(KcNetAttachment* attachment)
    : m_net(attachment)
{
}

void KcNetSmoothHandle::setModuleProperty(const QString&, const QVariant&) {}
void KcNetSmoothHandle::setModuleProperties(const QVariantMap&) {}

QObject* KcNetSmoothHandle::getObject()
{
    return this;
}

void KcNetSmoothHandle::replayDown(QPointF, QVariantMap) {}
void KcNetSmoothHandle::replayMove(QPointF, QVariantMap) {}
void KcNetSmoothHandle::replayUp(QPointF, QVariantMap) {}
void KcNetSmoothHandle::replayR(QVariantMap) {}

void KcNetSmoothHandle::attachEventCenter(IKcEventCenter* center)
{
    m_net->center = center;
}

void KcNetSmoothHandle::setUid(int uid)
{
    m_net->uid = uid;
}

IKcCanvasItem* KcNetSmoothHandle::currentItem()
{
    // Null between local strokes, and also once the item has been deleted, because the record
    // tracks it with a QPointer.
    return m_net->localItem.data();
}
