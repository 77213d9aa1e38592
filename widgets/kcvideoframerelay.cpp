#include "kcvideoframerelay.h"

#include "kcopenglwidget.h"
#include "kcvideotileconstants.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcKcFrameRelay, "kc.facet.videotile")

using namespace KcVideoTileConstants;

KcVideoFrameRelay::KcVideoFrameRelay(KcOpenGLWidget* renderer, QObject* user)
    : QObject(renderer)
    , m_renderer(renderer)
    , m_user(user)
{
    const QMetaObject* meta = user->metaObject();
    if (meta->indexOfSignal(QMetaObject::normalizedSignature(kSignalFrameRef).constData()) >= 0) {
        // The participant emits on its video thread: the picture is held, so it may wait in the queue.
        m_hasFrameSignal = connect(user, SIGNAL(signalVideoFrame(KcFrameRef)), this, SLOT(slotVideoFrame(KcFrameRef)),
                                   Qt::QueuedConnection);
    } else {
        // A sender of bare pointers only: the picture is copied while the signal runs, in the
        // sender's thread when that is ours (the pointer is not valid afterwards).
        m_hasFrameSignal = connect(user, SIGNAL(signlOnRecevieVideoFrame(uchar*, uint, uint, const bool&, bool)), this,
                                   SLOT(slotPointerVideoFrame(uchar*, uint, uint, const bool&, bool)),
                                   Qt::AutoConnection);
    }
    if (!m_hasFrameSignal)
        qCWarning(lcKcFrameRelay) << "participant object" << meta->className() << "sends no pictures the tile knows";
    if (meta->indexOfSignal(QMetaObject::normalizedSignature(kSignalUserStatus).constData()) >= 0)
        connect(user, SIGNAL(signalUserStatus(UserStatus)), this, SLOT(slotUserStatus(UserStatus)));
    connect(user, &QObject::destroyed, this, &KcVideoFrameRelay::slotUserDestroyed);
}

void KcVideoFrameRelay::detach()
{
    m_active = false;
    if (m_user)
        disconnect(m_user.data(), nullptr, this, nullptr);
    m_user.clear();
    // Lets the queued pictures go at once instead of at the deferred deletion.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    deleteLater();
}

void KcVideoFrameRelay::slotVideoFrame(KcFrameRef frame)
{
    if (m_active)
        m_renderer->slotReceiveVideoFrameRef(frame);
}

void KcVideoFrameRelay::slotPointerVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData,
                                              bool isFirstFrame)
{
    if (m_active)
        m_renderer->slotReceiveVideoFrame(ptr, width, height, isNormalData, isFirstFrame);
}

void KcVideoFrameRelay::slotUserStatus(UserStatus status)
{
    if (m_active)
        m_renderer->slotOnUserStatusChanged(status);
}

void KcVideoFrameRelay::slotUserDestroyed()
{
    if (!m_active)
        return;
    qCWarning(lcKcFrameRelay) << "participant deleted while shown: the tile lets it go";
    m_renderer->setIKcUser(nullptr);
}
