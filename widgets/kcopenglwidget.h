#pragma once

#include "facet_global.h"
#include "kci420renderer.h"

#include <kcframeref.h>
#include <userstatus.h>

#include <QJsonObject>
#include <QMutex>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <array>
#include <memory>

class IKcUser;
class KcVideoFrameRelay;
class QFrame;

// The video tile's renderer: follows one participant's pictures and presence, keeps a reference
// to the latest picture and draws it on the GPU; a grey placeholder covers it while there is
// nothing to show. Internal to this library (exported for its tests and benchmarks).
class FACET_EXPORT KcOpenGLWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit KcOpenGLWidget(QWidget* parent = nullptr);
    ~KcOpenGLWidget() override;

    // Builds the placeholder; the argument is not used.
    void initWidget(QJsonObject options);

    // Follows user's pictures and status from now on (null: nobody). Pictures still on their way
    // from the previous participant are dropped.
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser();
    // Asks the bound participant for the high (true) or low stream when the choice changes.
    void setShowVideoStreamFlag(bool flag);
    // Forgets the picture: nothing is drawn until the next normal one.
    void clearData();

    // The picture the next paint draws; null before the first normal picture.
    KcFrameRef currentFrame() const;
    bool isPlaceholderShown() const;
    // The GL side, for inspection once the widget has been painted.
    const KcI420Renderer& renderer() const { return m_renderer; }

public slots:
    // A picture by pointer, valid only during the call: it is copied into the tile's own buffer.
    void slotReceiveVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame);
    // A picture held by reference: the tile keeps the reference, no copy.
    void slotReceiveVideoFrameRef(const KcFrameRef& frame);
    void slotOnUserStatusChanged(UserStatus status);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void cleanupGL();
    void detachRelay();
    void setPlaceholderShown(bool shown);
    std::shared_ptr<unsigned char> copyBuffer(size_t bytes);

    struct CopyBuffer
    {
        std::shared_ptr<unsigned char> data;
        size_t size = 0;
    };

    KcI420Renderer m_renderer;
    KcVideoFrameRelay* m_relay = nullptr;
    QFrame* m_placeholder = nullptr;
    mutable QMutex m_frameLock;
    IKcUser* m_user = nullptr;
    KcFrameRef m_frame;
    quint64 m_frameSerial = 0;
    quint64 m_uploadedSerial = 0;
    // Pointer pictures are copied here; two, so one can fill while the other is drawn.
    std::array<CopyBuffer, 2> m_copyBuffers;
    bool m_showVideoStream = true;
    bool m_userLeft = false;
};
