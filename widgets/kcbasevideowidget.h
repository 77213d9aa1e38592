#pragma once

#include "facet_global.h"

#include <QWidget>

class IKcUser;
class KcNetWorkAnomaly;
class KcOpenGLWidget;
class QHBoxLayout;

// A participant's live video as every screen shows it: the OpenGL renderer of the participant's
// pictures, or the network-error page in its place while the network is down.
class FACET_EXPORT KcBaseVideoWidget : public QWidget
{
    Q_OBJECT

public:
    // Reads the scale factor; the children come with initWidget().
    explicit KcBaseVideoWidget(QWidget* parent = nullptr);

    // Builds the renderer (shown) and the network-error page (hidden) at the widget's current
    // size. Once, before any other call.
    void initWidget();
    // Shows user's pictures (null: nobody) and returns to the renderer.
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser();
    void setMargins(int left, int top, int right, int bottom);
    // showStream: the renderer's stream choice; smallError: the compact network-error look.
    void setVideoStreamType(bool showStream, bool smallError);

    KcOpenGLWidget* renderer() const { return m_renderer; }
    KcNetWorkAnomaly* networkErrorPage() const { return m_networkError; }

public slots:
    // True when the network is usable: the renderer; false: the network-error page.
    void slotInternetStatusChanged(bool bNetWorkError);

signals:
    void onUserInfoClicked(bool);

private:
    double m_scale = 1.0;
    KcNetWorkAnomaly* m_networkError = nullptr;
    KcOpenGLWidget* m_renderer = nullptr;
    QHBoxLayout* m_layout = nullptr;
};
