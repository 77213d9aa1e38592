/*
 * Draws the latest picture of one bound participant and covers it with a placeholder when there is
 * none to show. A relay made in setIKcUser ties the tile to the participant; the receiving slots
 * store a frame and raise m_frameSerial, and paintGL uploads it only when that serial differs from
 * the one last uploaded. m_frameLock guards the stored frame and its serial, and is released
 * before any widget call. Presence changes work through the placeholder and m_userLeft, not
 * through the stored frame.
 */
#include "kcopenglwidget.h"

#include "kcvideoframerelay.h"
#include "kcvideotileconstants.h"

#include <ikcuser.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QOpenGLContext>

#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcKcVideoTile, "kc.facet.videotile")

using namespace KcVideoTileConstants;

namespace {

// Larger than any camera or screen the system handles; a bigger claim is a broken sender.
constexpr uint kMaxPictureSide = 16384;

// Qt needs these types registered by name to carry them through queued connections; once per
// process is enough.
void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<KcFrameRef>("KcFrameRef");
        qRegisterMetaType<UserStatus>("UserStatus");
    });
}

bool isSystemSleeping()
{
    return QCoreApplication::instance()->property(kPropSystemSleeping).toBool();
}

} // namespace

KcOpenGLWidget::KcOpenGLWidget(QWidget* parent)
    : QOpenGLWidget(parent)
{
    registerTypes();
}

KcOpenGLWidget::~KcOpenGLWidget()
{
    // Release has to happen here, while this object is still a KcOpenGLWidget; the base destructor
    // can no longer reach m_renderer.
    cleanupGL();
}

void KcOpenGLWidget::initWidget(QJsonObject)
{
    if (m_placeholder)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QFrame(this);
    m_placeholder->setObjectName(QLatin1String(kPlaceholderName));
    m_placeholder->setStyleSheet(QString::fromLatin1(kPlaceholderStyle).arg(QLatin1String(kPlaceholderImage)));
    layout->addWidget(m_placeholder);
}

void KcOpenGLWidget::setIKcUser(IKcUser* user)
{
    // The old relay is detached before a new one is made, so two participants do not feed the tile
    // at once. Binding the same user again also renews the relay but keeps the last picture.
    if (m_user) {
        setPlaceholderShown(true);
        detachRelay();
    }
    if (user) {
        if (QObject* object = user->getObject())
            m_relay = new KcVideoFrameRelay(this, object);
        else
            qCWarning(lcKcVideoTile) << "participant" << user->getUid() << "has no object: no pictures";
        user->setHighVideoStream(m_showVideoStream);
        // The present status is read here because the slot only hears of later changes. An active
        // user does not lift the placeholder yet; the first normal picture does.
        const UserStatus status = user->getStatus();
        if (status == UserStatusActive) {
            m_userLeft = false;
        } else {
            m_userLeft = status == UserStatusLeft;
            setPlaceholderShown(true);
        }
    } else {
        setPlaceholderShown(true);
    }
    // The lock is taken only after the calls into the user. The mutex is not recursive, so a
    // picture delivered from inside such a call would otherwise deadlock.
    QMutexLocker lock(&m_frameLock);
    // Another participant's last picture is not drawn again (and goes back to its sender).
    if (user != m_user)
        m_frame = KcFrameRef();
    m_user = user;
}

IKcUser* KcOpenGLWidget::getIKcUser()
{
    QMutexLocker lock(&m_frameLock);
    return m_user;
}

void KcOpenGLWidget::setShowVideoStreamFlag(bool flag)
{
    // Without a user the choice is only stored; setIKcUser passes it on at the next binding.
    if (flag != m_showVideoStream && m_user)
        m_user->setHighVideoStream(flag);
    m_showVideoStream = flag;
}

void KcOpenGLWidget::clearData()
{
    QMutexLocker lock(&m_frameLock);
    m_frame = KcFrameRef();
}

KcFrameRef KcOpenGLWidget::currentFrame() const
{
    QMutexLocker lock(&m_frameLock);
    return m_frame;
}

bool KcOpenGLWidget::isPlaceholderShown() const
{
    // isHidden tells whether the placeholder itself was hidden; isVisible would also be false
    // whenever the tile is off screen.
    return m_placeholder && !m_placeholder->isHidden();
}

void KcOpenGLWidget::slotReceiveVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData,
                                           bool isFirstFrame)
{
    if (!m_user)
        return;
    if (!isNormalData || !ptr || width == 0 || height == 0) {
        slotReceiveVideoFrameRef(KcFrameRef(nullptr, 0, 0, isNormalData, isFirstFrame));
        return;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        qCWarning(lcKcVideoTile) << "picture of" << width << "x" << height << "dropped: larger than any source";
        return;
    }
    // One full-size plane plus two of half width and height, halves rounded down: 640 x 360 gives
    // 230400 + 2 * 57600 = 345600 bytes. The buffer at ptr must hold at least that many.
    const size_t bytes = size_t(width) * height + 2 * size_t(width / 2) * (height / 2);
    std::shared_ptr<unsigned char> copy = copyBuffer(bytes);
    std::memcpy(copy.get(), ptr, bytes);
    slotReceiveVideoFrameRef(KcFrameRef(std::move(copy), width, height, true, isFirstFrame));
}

void KcOpenGLWidget::slotReceiveVideoFrameRef(const KcFrameRef& frame)
{
    {
        QMutexLocker lock(&m_frameLock);
        if (!m_user)
            return;
        // A frame that is not normal leaves the last picture stored underneath the placeholder.
        if (frame.isNormalData() && !frame.isNull()) {
            m_frame = frame;
            ++m_frameSerial;
        }
    }
    if (!frame.isNormalData()) {
        setPlaceholderShown(true);
        return;
    }
    // After a participant has left, late pictures are still stored but do not uncover the tile
    // until the status is active again.
    if (isPlaceholderShown() && !m_userLeft)
        setPlaceholderShown(false);
    // While the system sleeps the picture is kept but not drawn.
    if (!isSystemSleeping())
        update();
}

void KcOpenGLWidget::slotOnUserStatusChanged(UserStatus status)
{
    switch (status) {
    case UserStatusActive:
        m_userLeft = false;
        break;
    // Unlike UserStatusLeft, this leaves m_userLeft alone, so the next normal picture may lift the
    // placeholder by itself.
    case UserStatusOffline:
        setPlaceholderShown(true);
        break;
    case UserStatusLeft:
        m_userLeft = true;
        setPlaceholderShown(true);
        break;
    default:
        break;
    }
}

void KcOpenGLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    // A new context (the widget moved to another window) starts without textures.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &KcOpenGLWidget::cleanupGL, Qt::UniqueConnection);
    const bool redFormat = hasOpenGLFeature(QOpenGLFunctions::TextureRGFormats);
    if (!m_renderer.initialize(redFormat))
        qCWarning(lcKcVideoTile) << "video tile cannot draw: no shader program";
    // A stored picture has a serial of at least 1, so 0 forces a fresh upload into the new
    // context's textures.
    m_uploadedSerial = 0;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void KcOpenGLWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    KcFrameRef frame;
    quint64 serial = 0;
    {
        // The local reference keeps the pixels alive during upload, even if a newer picture
        // replaces m_frame meanwhile.
        QMutexLocker lock(&m_frameLock);
        frame = m_frame;
        serial = m_frameSerial;
    }
    if (frame.isNull())
        return;
    // Repaints without a new picture (resizes, exposes) draw the textures as they are.
    if (serial != m_uploadedSerial) {
        m_renderer.upload(frame);
        m_uploadedSerial = serial;
    }
    m_renderer.draw();
}

void KcOpenGLWidget::cleanupGL()
{
    if (!m_renderer.isInitialized())
        return;
    // GL objects are deleted in whichever context is current, so this widget's own must be made
    // current first.
    makeCurrent();
    m_renderer.release();
    doneCurrent();
    if (QOpenGLContext* glContext = context())
        disconnect(glContext, &QOpenGLContext::aboutToBeDestroyed, this, &KcOpenGLWidget::cleanupGL);
}

void KcOpenGLWidget::detachRelay()
{
    if (!m_relay)
        return;
    m_relay->detach();
    m_relay = nullptr;
}

void KcOpenGLWidget::setPlaceholderShown(bool shown)
{
    if (m_placeholder)
        m_placeholder->setVisible(shown);
}

// Looks first for a free buffer that is large enough, then replaces a free one that is too small,
// and otherwise returns a one-off buffer that dies with its last reference. After a change from
// 640 x 360 to 1280 x 720 a free buffer grows from 345600 to 1382400 bytes and stays that large.
std::shared_ptr<unsigned char> KcOpenGLWidget::copyBuffer(size_t bytes)
{
    // A buffer is free when only this list holds it.
    for (CopyBuffer& buffer : m_copyBuffers) {
        if (buffer.data && buffer.data.use_count() == 1 && buffer.size >= bytes)
            return buffer.data;
    }
    for (CopyBuffer& buffer : m_copyBuffers) {
        if (!buffer.data || buffer.data.use_count() == 1) {
            // The memory comes from new[], so the deleter must be the array form; the default for
            // this pointer type would call plain delete.
            buffer.data.reset(new unsigned char[bytes], std::default_delete<unsigned char[]>());
            buffer.size = bytes;
            return buffer.data;
        }
    }
    return std::shared_ptr<unsigned char>(new unsigned char[bytes], std::default_delete<unsigned char[]>());
}
