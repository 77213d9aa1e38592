#pragma once

#include "facet_global.h"
#include "kccustomdialogshadoweffect.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class IKcActionManager;
class IKcNetWorkManager;

// The feedback page of the home menu: a description of at most 300 characters and an optional
// contact, validated and handed to the application action "ID_SUBMIT", whose answer the page
// shows as a notice; it closes itself three seconds after a success.
class FACET_EXPORT KcMenuFeedBackWgt : public KcCustomDialogShadowEffect
{
    Q_OBJECT
public:
    explicit KcMenuFeedBackWgt(QWidget* parent = nullptr, double scale = 1.0);

    void setIKcNetWorkManager(IKcNetWorkManager* manager);
    void setIKcActionManager(IKcActionManager* manager);
    void initWidget();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Contact checks; a contact is valid when one of the first three holds.
    static bool checkQQ(QString text);
    static bool checkMobile(QString text);
    static bool checkEmail(QString text);
    static bool checkContactContent(QString text);

protected slots:
    void slotCloseBtnClicked();
    void slotSimBtnClicked();
    void slotTextEdit();
    void slotFeedbackResult(bool bRet);
    void slotInternetStatusChanged(bool bStatus);
    void slotCloseWind();

private:
    void showToastWidget(const QString& icon, const QString& text);
    void setCounter(int length);

    double m_pageScale;
    bool m_online = true;
    QWidget* m_centerWidget = nullptr;
    QTextEdit* m_textEdit = nullptr;
    QLineEdit* m_contactEdit = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_counterLabel = nullptr;
    QPushButton* m_submitButton = nullptr;
    IKcNetWorkManager* m_networkManager = nullptr;
    IKcActionManager* m_actionManager = nullptr;
};
