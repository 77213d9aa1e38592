#pragma once

#include "kcscenariomain_global.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class IKcActionManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcNetWorkManager;

// The home window: the least the scenario manager needs until the home screen is built. It shows
// the way-back values of the last lesson, the network and sign-in state, and takes a course
// record (in place of the course page) to enter a course through the entry action.
class KCSCENARIOMAIN_EXPORT KcClassRoomHomeWgt : public QWidget
{
    Q_OBJECT

public:
    explicit KcClassRoomHomeWgt(QWidget* parent = nullptr);
    ~KcClassRoomHomeWgt() override;

    void setClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setNetWorkManager(IKcNetWorkManager* manager) { m_netWorkManager = manager; }
    void setConfigManager(IKcConfigManager* manager) { m_configManager = manager; }
    void setDeviceManager(IKcDeviceManger* manager) { m_deviceManager = manager; }

    // Builds the window's parts once.
    void initWidget();
    // The "property" of the switch that opens the home screen; read when the window is shown.
    void setHomeProperty(const QJsonObject& property);
    QJsonObject homeProperty() const { return m_homeProperty; }
    void showHome();
    void hideHome();
    void setNetworkState(bool online);

    // Triggers the entry action with record; false when the record is empty or no action exists.
    bool enterCourse(const QJsonObject& record);

    QString noticeText() const;
    QString networkText() const;

public slots:
    void slotLoginStateChanged(LoginState state);

private slots:
    void slotEnterClicked();

private:
    void updateNotice();

    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcActionManager* m_actionManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    QJsonObject m_homeProperty;
    bool m_signedInElsewhere = false;
    QLabel* m_networkLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QLineEdit* m_recordEdit = nullptr;
    QPushButton* m_enterButton = nullptr;
};
