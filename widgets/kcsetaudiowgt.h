#pragma once

#include "facet_global.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class IKcConfigManager;
class IKcDeviceAudioinput;
class IKcDeviceManger;
class IKcDevicePlayout;
class KcComboBox;
class KcVolumnRule;
class RqSlider2;

// The audio tab of the settings dialog: speaker and microphone lists, the speaker test sound,
// the microphone volume with its level meter, and automatic volume adjustment. Every choice
// goes to the engine's devices at once; device choices and the auto-adjust switch are also
// stored in the device settings, saved each time.
class FACET_EXPORT KcSetAudioWgt : public QWidget
{
    Q_OBJECT
public:
    KcSetAudioWgt(QWidget* parent, double scale);
    ~KcSetAudioWgt() override;

    void setIKcConfigManager(IKcConfigManager* configManager);
    void setIKcDeviceManger(IKcDeviceManger* deviceManager);
    void initWidget();
    // Lists the devices again and shows the stored choices; on every selection of the tab.
    void loadAudioConfig();
    // Ends a running test sound; when the tab is left or the dialog closes from it.
    void stopAudioTest();

public slots:
    void slotAudioTestClicked();
    void slotCheckBtnClicked(bool checked);
    void slotSliderMicroValueChanged(int value);
    void slotComboBoxIndexChanged(int index, QString type);
    void slotComboBoxDownArrowChanged(bool isDown, QString type);
    void slotSetMicroSliderValue(int nValue);
    void slotOnAudioDeviceStateChanged(QString DeviceID, int deviceType, int deviceState);

private:
    void initStyleSheet();
    KcComboBox* makeDeviceList(const QString& scene);
    QString listStyle(bool arrowUp) const;
    QString testFile() const;
    void fillSpeakers();
    void fillMicrophones();
    QString keepOrReplace(KcComboBox* list, const QStringList& ids, const QString& current) const;

    double m_scale;
    bool m_testing = false;
    bool m_autoAdjust = false;
    int m_microVolume = 0;
    KcComboBox* m_speakerList = nullptr;
    KcComboBox* m_microList = nullptr;
    RqSlider2* m_slider = nullptr;
    QPushButton* m_testButton = nullptr;
    QCheckBox* m_autoAdjustBox = nullptr;
    KcVolumnRule* m_meter = nullptr;
    QString m_listStyle;
    QString m_popupStyle;
    QString m_checkStyle;
    QString m_buttonStyle;
    QString m_sliderStyle;
    QString m_currentSpeakerId;
    QString m_currentMicroId;
    QStringList m_speakerIds;
    QStringList m_microIds;
    IKcConfigManager* m_configManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcDevicePlayout* m_playout = nullptr;
    IKcDeviceAudioinput* m_audioInput = nullptr;
};
