#pragma once

#include "kccef_global.h"

#include <QString>

class IKcCef;
class QWidget;

// Makes and ends embedded browsers. Browsers still alive when the application is about to quit
// are released then, so every way out of the event loop ends without a browser.
class KCCEF_EXPORT KcCef
{
public:
    // The browser's resource folder; the web folder beside it holds the pages a browser may show.
    // Called once before the first browser is made.
    static void setResourcePath(QString folder);
    static QString resourcePath();
    // The folder whose pages browsers show (the resource folder's sibling "web").
    static QString webFolder();

    // A new browser showing url (empty: nothing yet). parent: the widget's Qt parent.
    // remoteDebugging and port would open a debugging port; this layer never opens one.
    static IKcCef* getInst(QString& url, QWidget* parent, bool remoteDebugging, int port);
    // Ends a browser made by getInst; null or an already released one is ignored.
    static void releaseIKcCefPtr(IKcCef* browser);

private:
    static void prepareEngine();
    static void releaseAll();
};
