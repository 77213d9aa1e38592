#pragma once

#include "facet_global.h"

#include <QWidget>

class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcNetWorkManager;
class KcSetAudioWgt;
class KcSetVideoWgt;
class QLabel;
class QPushButton;
class QStackedWidget;

// The frameless device settings dialog of the home menu: an audio and a video tab over their
// pages. It stores nothing itself (the pages apply and store every choice); leaving a tab or
// closing only stops what that tab's page was running.
class FACET_EXPORT KcMenuSettingWgt : public QWidget
{
    Q_OBJECT
public:
    // parent is not used: the dialog is a top-level window.
    explicit KcMenuSettingWgt(QWidget* parent = nullptr, double scale = 1.0);

    void setIKcClassRoomManager(IKcClassRoomManager* manager);
    void setIKcNetWorkManager(IKcNetWorkManager* manager);
    void setIKcDeviceManger(IKcDeviceManger* manager);
    void setIKcConfigManager(IKcConfigManager* manager);
    // Builds the window with the audio page loaded; after the four setters.
    void initWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

protected slots:
    void slotCloseBtnClicked();
    void slotSelectBtnClicked();
    void slotInternetStatusChanged(bool bStatus);

private:
    void loadAudioAndVideoWgt(QWidget* contentArea);
    QPushButton* makeTab(QWidget* parent, const char* id, const QString& caption, QLabel** icon, QLabel** text);
    void setTabLook(bool audioSelected);

    double m_scale;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_shadowWidth;
    int m_cornerRadius;
    QPushButton* m_audioTab = nullptr;
    QPushButton* m_videoTab = nullptr;
    QLabel* m_audioIcon = nullptr;
    QLabel* m_audioText = nullptr;
    QLabel* m_videoIcon = nullptr;
    QLabel* m_videoText = nullptr;
    QWidget* m_container = nullptr;
    QStackedWidget* m_pages = nullptr;
    KcSetAudioWgt* m_audioPage = nullptr;
    KcSetVideoWgt* m_videoPage = nullptr;
    IKcNetWorkManager* m_networkManager = nullptr;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcConfigManager* m_config = nullptr;
    IKcDeviceManger* m_devices = nullptr;
};
