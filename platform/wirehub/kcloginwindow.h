#pragma once

#include "wirehub_global.h"
#include "kchttpclient.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The network centre's login window: a picture on the left, the account sign-in (mobile number
// and password, checked by the back end) on the right and, after the sign-in, the pages the
// caller added (such as the device enrolment).
class WIREHUB_EXPORT KcLoginWindow : public QWidget
{
    Q_OBJECT
public:
    // The back end's account sign-in, posted with "mobile" and "password".
    static constexpr const char* AccountLoginApi = "api/user/login";

    KcLoginWindow(const QJsonObject& pageInfo, const QList<QWidget*>& pages, QWidget* parent = nullptr);

    // Closes the window without reporting a close by the user.
    void closeSilently();
    bool isShowingPages() const;

signals:
    // The back end accepted the account; state 0 signed in, 2 signed in elsewhere.
    void sigSignedIn(const QString& mobile, int state);
    // The user closed the window.
    void sigClosedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void sltSignIn();

private:
    QWidget* buildLeftPanel(const QJsonObject& pageInfo);
    QWidget* buildAccountPage();
    QWidget* buildPagesPanel(const QList<QWidget*>& pages);
    void answer(KcHttpClient::Outcome outcome, const QJsonObject& reply);
    void setBusy(bool busy);
    static QString localImagePath(const QString& url);

    double m_scale = 1.0;
    bool m_moreInfoAfterLogin = false;
    QString m_color;
    QString m_hoverColor;
    QString m_pressColor;
    QString m_disableColor;
    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_mobileEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_signInButton = nullptr;
    QWidget* m_pagesPanel = nullptr;
    QList<QPointer<QWidget>> m_pages;
    KcHttpClient m_client;
    bool m_closingSilently = false;
    bool m_requestPending = false;
};
