#pragma once

#include "kcscenariomain_global.h"

#include <QVariantList>
#include <QWidget>

class IKcActionManager;
class QHBoxLayout;
class QLabel;
class QMovie;

// Holds the course page's browser widget, with a loading animation shown while a page loads,
// and turns the page's course entry into the entry action.
class KCSCENARIOMAIN_EXPORT KcCenterCefWidget : public QWidget
{
    Q_OBJECT

public:
    KcCenterCefWidget(QWidget* parent, double scale);

    void setActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void initWidget();
    // The browser's widget; owned by the browser library.
    void setBrowserWidget(QWidget* widget);
    void showLoading();
    // Called when the page has loaded: the browser replaces the animation.
    void showBrowser();
    // [uid, type, course record as JSON text] from the page.
    void enterCourse(const QVariantList& arguments);

    QWidget* loadingPage() const { return m_loadingPage; }
    QMovie* loadingMovie() const { return m_movie; }
    QWidget* browserWidget() const { return m_browserWidget; }

private:
    double m_scale = 1.0;
    QWidget* m_loadingPage = nullptr;
    QMovie* m_movie = nullptr;
    QWidget* m_browserWidget = nullptr;
    QHBoxLayout* m_layout = nullptr;
    IKcActionManager* m_actionManager = nullptr;
};
