#pragma once

#include "kcscenariospeaker_global.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class IKcUser;
class KcBaseVideoWidget;
class KcIPC;
class KcUserInfoWidget;
class QPushButton;

// The booth window: the chosen classroom's video nearly full screen, with its school line, under
// the canvas program's booth canvas, which carries the tools, the close and the rotate button.
class KCSCENARIOSPEAKER_EXPORT KcVisualizerWidget : public QWidget
{
    Q_OBJECT
public:
    // Top-level whatever the parent.
    explicit KcVisualizerWidget(QWidget* parent = nullptr);

    // The channel to the canvas program, normally the teaching window's (not owned); without one
    // the window makes its own.
    void setIpc(KcIPC* ipc);
    void initUi();
    void setUser(IKcUser* user);
    IKcUser* getUser() const { return m_user; }

    // Shown with its canvas after the opening delay, unless closed before.
    void openBooth();
    void closeBooth();
    void openVisualizerCanvas();
    bool isOpening() const { return m_openTimer.isActive(); }

    // The rotation step last asked for; one counter for the whole process.
    static int rotationStep();

signals:
    void onCloseBtnClick(IKcUser* user);

public slots:
    void slotInternetStatusChanged(bool bNetWorkError);
    void slotClickButton();
    void slotRoateBtnClicked();
    void sltRecvMsg(QString str);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int px(double design) const { return static_cast<int>(design * m_scale); }
    void sendOpen() const;

    double m_scale = 1.0;
    KcBaseVideoWidget* m_video = nullptr;
    QPushButton* m_school = nullptr;
    KcUserInfoWidget* m_userCard = nullptr;
    IKcUser* m_user = nullptr;
    KcIPC* m_ipc = nullptr;
    QTimer m_openTimer;
    bool m_pressed = false;
    QPoint m_pressOffset;
};
