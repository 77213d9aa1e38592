#pragma once

#include "facet_global.h"

#include <QJsonObject>
#include <QWidget>

class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceCamera;
class IKcDeviceManger;
class IKcSettingManager;
class KcBaseVideoWidget;
class KcComboBox;
class QLineEdit;
class QPushButton;

// The video tab of the settings dialog: for each video scenario where its picture comes from,
// which scenario is the default, and a preview of the local classroom video. Every choice goes
// at once to the video-source settings, which apply and store it; the page stores nothing.
class FACET_EXPORT KcSetVideoWgt : public QWidget
{
    Q_OBJECT
public:
    explicit KcSetVideoWgt(QWidget* parent = nullptr, double scale = 1.0);
    ~KcSetVideoWgt() override;

    void setIKcClassRoomManager(IKcClassRoomManager* manager);
    void setIKcDeviceManger(IKcDeviceManger* manager);
    void setIKcConfigManager(IKcConfigManager* manager);
    // Builds the page; once, after the setters.
    void initWidget();
    // The page is shown: lists filled, stored choices selected, the default source previewed.
    void startPreview();
    // The page is left: the preview's source stops.
    void stopPreview();
    void setInternetStatus(bool online);

protected slots:
    void slotPushButtonClicked();
    void slotRtspButtonClicked();
    void slotComboBoxDownArrowChanged(bool isDown, QString sScene);
    void slotOnVideoDeviceChanged();
    void slotComboBoxIndexChanged(int index, QString sScene);

private:
    void initStyleSheet();
    QString listStyle(const char* arrowPicture) const;
    KcComboBox* makeList(const QString& scene);
    QLineEdit* makeAddressEdit();
    QPushButton* makeRtspButton(const QString& id);
    QPushButton* makeDefaultButton(const QString& scene, const QString& text);
    void initCameraList();
    void loadVideoConfig();
    void playDefaultSource();
    void setDefaultButton(const QString& scene);
    void setButtonLook(QPushButton* button, bool isDefault);
    void showRtspWarning(const QString& scene);
    // Probes the address and warns at the scenario's RTSP button when it does not open.
    void probeAddress(const QString& scene, const QString& address);
    void sendSwitch(const QString& scene, bool isDefault, int type, const QString& sourceInfo);

    KcComboBox* listOf(const QString& scene) const;
    QLineEdit* addressOf(const QString& scene) const;
    QPushButton* rtspButtonOf(const QString& scene) const;

    double m_scale;
    bool m_active = false;
    KcBaseVideoWidget* m_preview = nullptr;

    QString m_listStyle;
    QString m_popupStyle;
    QString m_addressStyle;
    QString m_captionStyle;
    QString m_setDefaultStyle;
    QString m_currentDefaultStyle;
    QString m_rtspButtonStyle;

    QPushButton* m_teacherDefault = nullptr;
    QPushButton* m_studentDefault = nullptr;
    QPushButton* m_recordDefault = nullptr;
    QPushButton* m_teacherRtsp = nullptr;
    QPushButton* m_studentRtsp = nullptr;
    QPushButton* m_recordRtsp = nullptr;
    KcComboBox* m_teacherList = nullptr;
    KcComboBox* m_studentList = nullptr;
    KcComboBox* m_boothList = nullptr;
    QLineEdit* m_teacherAddress = nullptr;
    QLineEdit* m_studentAddress = nullptr;
    QLineEdit* m_recordAddress = nullptr;

    IKcClassRoomManager* m_classroom = nullptr;
    IKcSettingManager* m_videoSettings = nullptr;
    IKcConfigManager* m_config = nullptr;
    IKcDeviceManger* m_devices = nullptr;
    IKcDeviceCamera* m_camera = nullptr;
};
