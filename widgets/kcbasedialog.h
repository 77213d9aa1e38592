#pragma once

#include "facet_global.h"
#include "kccustomdialogshadoweffect.h"

class QLabel;
class QPushButton;
class QTextEdit;

// The system's confirm dialog: title bar with a close button, optional icon, a read-only text
// and OK / Cancel buttons, on the shadowed dialog frame.
class FACET_EXPORT KcBaseDialog : public KcCustomDialogShadowEffect
{
    Q_OBJECT
public:
    KcBaseDialog(QWidget* parent, double scale);

    void setContentInfo(QString iconPath, QString title, QString text);
    void setContentInfo(QString title, QString text);
    void setButtonText(QString okText, QString cancelText);
    void setOkButtonText(QString text);
    void setSingleButton(QString text);
    void setCancleBtnVisible(bool visible);
    void setDeleteStyle(bool deleteStyle);

signals:
    void signalOKBtnClicked();
    void signalCancelClicked();

public slots:
    void slotOKBtnClicked();
    void slotCancelBtnClicked();
    void slotCloseWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeOrHide();

    double m_dialogScale;
    QTextEdit* m_textView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_deleteStyle = false;
    QWidget* m_centerWidget = nullptr;
};
