#pragma once

#include <QString>

class IKcCefCallBack;
class QWidget;

// One embedded browser, made by KcCef::getInst and ended by KcCef::releaseIKcCefPtr.
//
// The page API: every page the browser loads gets, before its own scripts run, the object
// window.kcBridge (the page ships no channel script). When the bridge is not ready yet at the
// time the page's script runs, the page waits for the event "kcbridgeready" on window:
//   kcBridge.invoke(method, arguments)   fire and forget; reaches invokeMethodNotify
//                                        (arguments: an array of texts, numbers, ...)
//   kcBridge.query(json, answer)         answer(text) is called with what queryMethodNotify
//                                        returned for the text json
//   kcBridge.HostAddress                 the back end's address (read-only text)
// The view shows only pages of the web folder beside the resource folder (file addresses);
// other navigation is refused and logged, so no outside page reaches the bridge.
class IKcCef
{
public:
    // Not owned; null stops the notifications.
    virtual void setCallBack(IKcCefCallBack* callBack) = 0;
    // The widget that shows the page, for the caller to embed. A Qt parent may delete it; the
    // browser notices and never deletes it twice.
    virtual QWidget* getWidget() = 0;
    // Runs script in the shown page; its result is dropped.
    virtual void runJavaScript(QString script) = 0;
    // Loads a native file path, optionally followed by "?query", as a file address with that
    // query; returns at once, progress arrives through loadProgressNotify.
    virtual void loadUrl(QString url) = 0;
    virtual void setInitFlag(int flag) = 0;
    virtual void setInitMode(int mode) = 0;

protected:
    ~IKcCef() = default;
};
