#pragma once

#include <QString>
#include <QVariantList>
#include <QtPlugin>

// What the program learns from a browser: page calls through the script bridge and the load
// progress. Every call comes on the GUI thread. The browser does not own its callback.
class IKcCefCallBack
{
public:
    // The browser's page was created: its browser and frame ids and the address it shows.
    virtual void browserCreatedNotify(int browserId, int frameId, const QString& url) = 0;
    // The browser is being released; no call follows.
    virtual void browserClosedNotify() = 0;
    // The shown page changed its title.
    virtual void titleChangedNotify(const QString& title) = 0;
    virtual void setCallBackInfo(int value, const QString& first, const QString& second) = 0;
    // The page's fire-and-forget call kcBridge.invoke(method, arguments).
    virtual void invokeMethodNotify(int browserId, int frameId, const QString& method,
                                    const QVariantList& arguments) = 0;
    // The page's query kcBridge.query(json, answer): the returned text is the answer.
    virtual QString queryMethodNotify(const QString& json) = 0;
    // Load progress from 0 to 1; exactly 1.0 once the page has loaded.
    virtual void loadProgressNotify(double progress) = 0;

protected:
    ~IKcCefCallBack() = default;
};

#define IKcCefCallBack_iid "com.zqt.PlexRoom.IKcCefCallBack/1.0"
Q_DECLARE_INTERFACE(IKcCefCallBack, IKcCefCallBack_iid)
