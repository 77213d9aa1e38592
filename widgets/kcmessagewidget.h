#pragma once

#include "facet_global.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

class KcPushButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A general-purpose message box: a title bar with logo, title, minimise and close buttons, a
// content area (an info line, a title with description, an error list or any widget) and an
// OK / Cancel bar; the message flag chooses how these are stacked. It can be dragged.
class FACET_EXPORT KcMessageWidget : public QDialog
{
    Q_OBJECT
public:
    // toolWindow: a frameless tool window, else frameless and on top; messageFlag: the layout
    // (0 empty, 1 scrolled content, 3 no button bar, else content and buttons); bottomSpace: a
    // fixed space above the buttons instead of a stretch.
    KcMessageWidget(QWidget* parent = nullptr, double scale = 1.0, bool toolWindow = true, int messageFlag = 2,
                    bool bottomSpace = true);

    void setTitleText(QString text);
    QString getTitleText() const;
    void setTitleLogo(QPixmap logo);
    QPixmap getTitleLogo() const;
    void setMessageInfo(QString iconPath, QString text);
    void setMessageInfo(QString iconPath, QString title, QString description);
    void setMessageError(QString iconPath, QString title, QStringList lines);
    void setMessageFlag(int flag);
    void setContentWidget(QWidget* widget);
    QWidget* getContentWidget() const;
    void setOkBtnText(QString text);
    void setCancelText(QString text);
    void setOKBtnVisible(bool visible);
    void setCancelBtnVisible(bool visible);
    QPushButton* getOKBtn() const;
    QPushButton* getCancelBtn() const;
    QPushButton* getCloseBtn() const;
    QList<QPushButton*> getActionButtons() const;
    QHBoxLayout* getBottomHBoxLayout() const;
    void setBottomSpaceVisible(bool visible);
    void setMinBtnPixName(QString name);
    void setCloseBtnPixName(QString name);
    void setBorderIsRounded(bool rounded);

signals:
    void sigOK();
    void sigCancle();
    void sigReturnKeyPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTitleBar();
    void buildButtonBar();
    void clearMainLayout();
    void updateButtonBar();
    int horizontalMargins() const;

    QVBoxLayout* m_mainLayout = nullptr;
    QLabel* m_titleBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_logoLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
    KcPushButton* m_minButton = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_contentArea = nullptr;
    QWidget* m_parent = nullptr;
    QWidget* m_buttonBar = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_bottomSpace = nullptr;
    QList<QPushButton*> m_actionButtons;
    QHBoxLayout* m_bottomLayout = nullptr;
    int m_dragX = 0;
    int m_dragY = 0;
    bool m_dragging = false;
    bool m_okVisible = true;
    bool m_cancelVisible = true;
    bool m_bottomSpaceWanted;
    int m_cornerSize;
    int m_messageFlag;
    double m_scale;
};
