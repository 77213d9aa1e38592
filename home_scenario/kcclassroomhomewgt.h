#pragma once

#include "kcscenariomain_global.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QWidget>

class QSessionManager;
class IKcActionManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcNetWorkManager;
class IKcVersionChecker;
class KcAdjustLocalTime;
class KcClassRoomCenterWgt;
class KcClassRoomTitleWgt;
class KcTitleMenuWgt;
class KcUsbDeviceWatcher;

// The home screen: a frameless window with the title bar over the course page. It opens the
// menu and its pages, shows the notices that follow a lesson, runs the update check, owns the
// program's quit path, forwards USB arrivals and removals to the engine and sets the clock once.
class KCSCENARIOMAIN_EXPORT KcClassRoomHomeWgt : public QWidget
{
    Q_OBJECT

public:
    explicit KcClassRoomHomeWgt(QWidget* parent = nullptr);
    ~KcClassRoomHomeWgt() override;

    void setClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setActionManager(IKcActionManager* manager);
    // Also follows the network centre's version checker.
    void setNetWorkManager(IKcNetWorkManager* manager);
    void setConfigManager(IKcConfigManager* manager) { m_configManager = manager; }
    void setDeviceManager(IKcDeviceManger* manager) { m_deviceManager = manager; }

    // Builds the title bar and the course page once.
    void initWidget();
    // The "property" of the switch that opens the home screen; read when the window is shown.
    void setHomeProperty(const QJsonObject& property) { m_property = property; }
    QJsonObject homeProperty() const { return m_property; }
    void showHome();
    void hideHome();
    void setNetworkState(bool online);

    // Enters a course as the course page's "courseEnter" does: triggers the entry action with the
    // record. False when the record is empty or there is no such action.
    bool enterCourse(const QJsonObject& record);

    KcClassRoomTitleWgt* titleWidget() const { return m_titleWidget; }
    KcClassRoomCenterWgt* centerWidget() const { return m_centerWidget; }
    KcTitleMenuWgt* menuWidget() const { return m_menuWidget; }
    QWidget* backWidget() const { return m_backWidget; }
    QWidget* previewWindow() const { return m_previewWindow; }
    KcUsbDeviceWatcher* usbWatcher() const { return m_usbWatcher; }
    KcAdjustLocalTime* clockSync() const { return m_adjustTime; }
    bool isQuitting() const { return m_quitting; }

signals:
    void signalDeceiveChanged(const char* deviceId, int deviceState);
    void signalOnUserKickOff();

public slots:
    void slotShowMinUI();
    void slotShowQuitDialog();
    void slotCloseHomeWidget();
    void showExitSystemInfo(QSessionManager& manager);
    void slotShowMenu();
    void slotMenuWidgetHide();
    void slotMenuBtnClicked(QString sType);
    void slotRefreshCefWgt();
    void slotBindWindowEvent();
    void slotCheckUpdateBtnClicked();
    void slotCheckError(ErrorInfo info);
    void slotCheckUpDate(QJsonObject result);
    void slotUserKickOff();
    void slotLoginStateChanged(LoginState state);

private slots:
    void slotUsbDeviceChanged(const QString& name, int state);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void showWideScreenNotice();
    void showClassShare();
    void showUpdateNotice(const QString& text);
    void showQuestion(const QString& title, const QString& text);
    // Hands a device change to the engine's video-source settings, as the Windows message does.
    void forwardDeviceChange(const QByteArray& name, int state);

    double m_scale = 1.0;
    QWidget* m_backWidget = nullptr;
    KcClassRoomTitleWgt* m_titleWidget = nullptr;
    KcClassRoomCenterWgt* m_centerWidget = nullptr;
    KcTitleMenuWgt* m_menuWidget = nullptr;
    QWidget* m_previewWindow = nullptr;
    KcAdjustLocalTime* m_adjustTime = nullptr;
    KcUsbDeviceWatcher* m_usbWatcher = nullptr;

    IKcActionManager* m_actionManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcVersionChecker* m_versionChecker = nullptr;

    QJsonObject m_property;
    bool m_online = true;
    bool m_quitting = false;
    bool m_shutdown = false;
    bool m_updatePending = false;
    bool m_wideNoticeShown = false;
};
