#pragma once

#include "kcscenariomain_global.h"

#include <QPoint>
#include <QWidget>

class QPushButton;

// The home window's title bar: logo, title, update badge, menu, minimise and close buttons. It
// reports its buttons by signal and drags the window it sits in.
class KCSCENARIOMAIN_EXPORT KcClassRoomTitleWgt : public QWidget
{
    Q_OBJECT

public:
    KcClassRoomTitleWgt(QWidget* parent, double scale);

    void initWidget();
    // Global positions of the top-right corners of the update badge and of the menu button,
    // where the update notice and the menu are placed.
    QPoint updateButtonPos() const;
    QPoint menuButtonPos() const;

signals:
    void sigMinBtnClicked();
    void sigMenuBtnClicked();
    void sigCloseBtnClicked();
    void sigCheckUpdateBtnClicked();

private slots:
    void slotPushBtnCLicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* makeImageButton(const char* id, const char* image);
    void dragTo(const QPoint& eventPos);

    double m_scale;
    bool m_touchBoard;
    QWidget* m_background = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_menuButton = nullptr;
    QPushButton* m_minButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_pressed = false;
    QPoint m_pressPos;
};
