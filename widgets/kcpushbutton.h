#pragma once

#include "facet_global.h"

#include <QPushButton>

// A push button drawn only from picture files, one per look (normal, hover, pressed, disabled),
// named by a base name plus a suffix. It emits clicked(false) on every release of a press, even
// outside the button, and on a language change retranslates the push buttons inside it.
class FACET_EXPORT KcPushButton : public QPushButton
{
    Q_OBJECT
public:
    KcPushButton(QWidget* parent, double scale);

    // The picture base name, without extension.
    void setPixName(QString name);
    // Keep-pressed mode: the pressed look stays through hover and leave until turned off.
    void setIsPressStatus(bool pressed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap currentPicture() const;
    void setLook(int look);
    void retranslateDescendants();

    QString m_pixName;
    double m_scale;
    int m_look;
    bool m_pressing = false;
    bool m_keepPressed = false;
};
