/*
 * Forwards the event centre, uid and delete option into the plug-in's shared record and keeps no
 * state of its own. Properties and replay calls are accepted and ignored.
 */
#include "kcnetdeletehandle.h"

#include "kcnetattachment.h"

KcNetDeleteHandle::KcNetDeleteHandle(KcNetAttachment* attachment)
    : m_net(attachment)
{
}

void KcNetDeleteHandle::setModuleProperty(const QString&, const QVariant&) {}
void KcNetDeleteHandle::setModuleProperties(const QVariantMap&) {}

QObject* KcNetDeleteHandle::getObject()
{
    return this;
}

void KcNetDeleteHandle::replayDown(QPointF, QVariantMap) {}
void KcNetDeleteHandle::replayMove(QPointF, QVariantMap) {}
void KcNetDeleteHandle::replayUp(QPointF, QVariantMap) {}
void KcNetDeleteHandle::replayR(QVariantMap) {}

void KcNetDeleteHandle::attachEventCenter(IKcEventCenter* center)
{
    // The record is used without a test, so it must not be null and must outlive the handle.
    m_net->center = center;
}

void KcNetDeleteHandle::setUid(int uid)
{
    m_net->uid = uid;
}

void KcNetDeleteHandle::setDeleteOption(int option)
{
    m_net->deleteOption = option;
}
