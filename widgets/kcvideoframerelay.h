#pragma once

#include <kcframeref.h>
#include <userstatus.h>

#include <QObject>
#include <QPointer>

class KcOpenGLWidget;

// Carries one binding's pictures and status from a participant object to a renderer. The
// renderer detaches it when it binds someone else: from then on nothing more gets through, and
// the pictures still queued for it are dropped, which gives their buffers back to the sender.
class KcVideoFrameRelay : public QObject
{
    Q_OBJECT

public:
    KcVideoFrameRelay(KcOpenGLWidget* renderer, QObject* user);

    // Whether a picture signal of the participant could be connected.
    bool hasFrameSignal() const { return m_hasFrameSignal; }
    // Cuts the participant off and schedules the relay's deletion.
    void detach();

public slots:
    void slotVideoFrame(KcFrameRef frame);
    void slotPointerVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame);
    void slotUserStatus(UserStatus status);
    // The participant went away while bound: the renderer lets it go instead of calling it later.
    void slotUserDestroyed();

private:
    KcOpenGLWidget* m_renderer = nullptr;
    QPointer<QObject> m_user;
    bool m_active = true;
    bool m_hasFrameSignal = false;
};
