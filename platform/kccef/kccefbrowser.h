#pragma once

#include "ikccef.h"
#include "kccefbridge.h"

#include <QObject>
#include <QPointer>
#include <QWebChannel>

class KcCefPage;
class QWebEngineProfile;
class QWebEngineView;

// One browser: an off-the-record profile, a page held to the web folder, its view, and the
// bridge object on the page's web channel.
class KcCefBrowser : public QObject, public IKcCef
{
    Q_OBJECT

public:
    KcCefBrowser(int id, const QString& webFolder, QWidget* parent);
    ~KcCefBrowser() override;

    void setCallBack(IKcCefCallBack* callBack) override;
    QWidget* getWidget() override;
    void runJavaScript(QString script) override;
    void loadUrl(QString url) override;
    void setInitFlag(int flag) override { m_initFlag = flag; }
    void setInitMode(int mode) override { m_initMode = mode; }

    // A native path with an optional "?query" as a file address with that query.
    static QUrl fileUrl(const QString& pathAndQuery);

private:
    void installBridgeScript();
    void slotLoadProgress(int percent);
    void slotLoadFinished(bool ok);

    int m_id = 0;
    int m_initFlag = 0;
    int m_initMode = 0;
    IKcCefCallBack* m_callBack = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    KcCefPage* m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    QWebChannel m_channel;
    KcCefBridge m_bridge;
};
