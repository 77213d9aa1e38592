#pragma once

#include "kcfacet_global.h"

#include <networkquality.h>

#include <QPoint>
#include <QSize>
#include <QWidget>

class IKcUser;
class KcBaseVideoWidget;
class KcUserInfoWidget;
class QPushButton;
class QVBoxLayout;

// The draggable video tile over the listener screen: one classroom's video with an audio button
// on top and its school (or user card) below; it minimises to a strip and restores.
class KCFACET_EXPORT KcListenerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcListenerWidget(QWidget* parent = nullptr);

    // Builds the contents at the tile's current size; size it first.
    void initWidget();
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser();
    void setMoveArea(int width, int height);
    void setAudioBtnVisible(bool visible);
    void setCurAudioStatus(bool muted);

    QPushButton* audioButton() const { return m_audioButton; }
    QPushButton* minButton() const { return m_minButton; }
    QPushButton* schoolButton() const { return m_schoolButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    KcUserInfoWidget* userCard() const { return m_userCard; }
    KcBaseVideoWidget* videoTile() const { return m_videoTile; }

signals:
    void signalSwapVideoStream(IKcUser* pUser);

public slots:
    void slotInternetStatusChanged(bool bNetWorkError);
    void slotUserNetworkQuality(NetworkQuality networkQuality);
    void slotClickButton();
    void slotUserInfoWidgetClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* makeRoundButton(const char* id, const char* picture, int size);
    void minimise();
    void restore();

    double m_scale;
    QWidget* m_backWidget = nullptr;
    KcBaseVideoWidget* m_videoTile = nullptr;
    KcUserInfoWidget* m_userCard = nullptr;
    QPushButton* m_audioButton = nullptr;
    QPushButton* m_minButton = nullptr;
    QPushButton* m_schoolButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    IKcUser* m_user = nullptr;
    QSize m_moveArea{0, 0};
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_audioButtonWanted = true;
};
