#pragma once

#include "kcscenariomain_global.h"

#include <QVariantList>
#include <QWidget>

class IKcActionManager;
class IKcCef;
class KcCefCallBack;
class KcCenterCefWidget;
class KcCenterNetWorkWgt;
class QStackedWidget;

// The home window's course page area: the course web page in the embedded browser, its script
// bridge, and the offline page while the network is down.
class KCSCENARIOMAIN_EXPORT KcClassRoomCenterWgt : public QWidget
{
    Q_OBJECT

public:
    KcClassRoomCenterWgt(QWidget* parent, double scale);
    ~KcClassRoomCenterWgt() override;

    void setActionManager(IKcActionManager* manager);
    void initWidget();
    void loadHomePage();
    void setNetworkState(bool online);
    // Tells the page this device was signed in elsewhere.
    void runKickOffScript();
    // Ends the browser; no browser call follows.
    void releaseBrowser();

    bool isOnline() const { return m_online; }
    QStackedWidget* pageStack() const { return m_pageStack; }
    KcCenterCefWidget* cefWidget() const { return m_cefWidget; }
    KcCenterNetWorkWgt* netWorkWidget() const { return m_netWorkWidget; }
    KcCefCallBack* callBack() const { return m_callBack; }
    IKcCef* browser() const { return m_browser; }

public slots:
    void slotInvokeMethodNotify(int browserId, int frameId, QString method, QVariantList arguments);
    void slotHtmlLoadOver();

private:
    void openLink(const QVariantList& arguments);

    double m_scale = 1.0;
    bool m_online = true;
    QWidget* m_background = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    IKcCef* m_browser = nullptr;
    KcCefCallBack* m_callBack = nullptr;
    KcCenterCefWidget* m_cefWidget = nullptr;
    KcCenterNetWorkWgt* m_netWorkWidget = nullptr;
    IKcActionManager* m_actionManager = nullptr;
    QString m_urlTemplate;
};
