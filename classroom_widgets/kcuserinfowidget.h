#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class IKcUser;
class QHBoxLayout;
class QLabel;

// A classroom user's card: picture, name and phone, in a compact or a big layout.
class KCFACET_EXPORT KcUserInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcUserInfoWidget(QWidget* parent = nullptr);

    // Builds the card at its current size; size it first.
    void initWidget();
    // Fills the card from the user's record (null: nothing to show).
    void setIKcUser(IKcUser* user);
    bool bAllowShowUserInfo();
    void setBigView();
    void setBackgroundSize(double width, double height);
    void setScaleFactor(double scale);
    // Whole names in the compact layout instead of elided ones.
    void setUserNameAllShow(bool whole);

    QLabel* imageLabel() const { return m_imageLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* phoneLabel() const { return m_phoneLabel; }

signals:
    void signalUserInfoClicked();

protected:
    void showSpaceWidget(bool visible);
    void mousePressEvent(QMouseEvent* event) override;

private:
    void styleLabels(int designFontSize);

    double m_scale;
    QWidget* m_backWidget = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_phoneLabel = nullptr;
    QHBoxLayout* m_cardLayout = nullptr;
    bool m_wholeName = false;
    bool m_hasUserInfo = false;
    bool m_bigView = false;
};
