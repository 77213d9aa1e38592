#pragma once

#include "facet_global.h"

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QLabel;
class QPushButton;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceCamera;
class IKcDeviceManger;
class IKcHttpRequester;
class IKcNetWorkManager;
class KcToolTipHelp;
class RqSlider2;

// The floating panel a teaching screen opens to adjust the local devices during a lesson: camera
// and microphone switches (speaker classroom only), playback volume and mute, and the video
// quality. Every control acts on the engine's devices at once; the quality is also stored.
class FACET_EXPORT KcAdjustWidget : public QDialog
{
    Q_OBJECT
public:
    // deviceManager must not be null (without one the controls reach no device and a warning is
    // logged). Builds no child widget: see initUi().
    KcAdjustWidget(QWidget* parent, IKcDeviceManger* deviceManager, bool popup = false, double scale = 1.0);

    // Before initUi(): decides whether the switches exist and the quality reaches the camera.
    void setIsSpeakerFlag(bool isSpeaker);
    void setIKcClassRoomManager(IKcClassRoomManager* classroomManager);
    void setIKcNetWorkManager(IKcNetWorkManager* networkManager);
    void setIKcConfigManager(IKcConfigManager* configManager);
    // Builds the controls; once.
    void initUi();
    // true: the quality row shown and set from "isHD"; false: it is hidden and the camera set to SD.
    void setUserType(bool showQuality);

signals:
    void showToast();

private slots:
    void slotSwitchBtnClicked();
    void slotSliderValueChanged(int value);
    void slotCheckBtnClicked(bool checked);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int scaled(double design) const;
    QString styleNumber(double design) const;
    QLabel* makeCaption(const QString& text, int width);
    QPushButton* makeSwitch(const char* id, const char* normal, const char* hover);
    QCheckBox* makeQualityBox(const char* id, const QString& text, bool checked);
    void applySwitchImages(QPushButton* button, const char* normal, const char* hover);
    void applyMuteImage();
    void showHelp();
    void closeHelp();
    void saveVideoQuality(bool hd);

    IKcDeviceManger* m_deviceManager;
    IKcDeviceCamera* m_camera = nullptr;
    IKcClassRoomManager* m_classroomManager = nullptr;
    IKcNetWorkManager* m_networkManager = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    double m_scale;
    int m_shadowWidth;
    int m_radius;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_volume = 0;
    bool m_microMuted = false;
    bool m_cameraOff = false;
    bool m_playMuted = false;
    bool m_isSpeaker = true;
    QLabel* m_title = nullptr;
    QPushButton* m_cameraSwitch = nullptr;
    QPushButton* m_microSwitch = nullptr;
    QLabel* m_volumeCaption = nullptr;
    QPushButton* m_muteButton = nullptr;
    RqSlider2* m_slider = nullptr;
    QLabel* m_qualityCaption = nullptr;
    QPushButton* m_questionButton = nullptr;
    QCheckBox* m_standardBox = nullptr;
    QCheckBox* m_highBox = nullptr;
    KcToolTipHelp* m_help = nullptr;
    QString m_labelStyle;
    QString m_sliderStyle;
    QString m_checkStyle;
    QString m_questionStyle;
};
