#pragma once

#include <QString>
#include <QWebEnginePage>

// A page that stays on the pages of one folder: any other navigation, and every new window,
// is refused with a log line.
class KcCefPage : public QWebEnginePage
{
    Q_OBJECT

public:
    KcCefPage(QWebEngineProfile* profile, const QString& allowedFolder, QObject* parent = nullptr);

    // True when url is a file address inside the allowed folder.
    bool isAllowed(const QUrl& url) const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    QString m_allowedFolder;
};
