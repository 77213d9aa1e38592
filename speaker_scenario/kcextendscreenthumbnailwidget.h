#pragma once

#include "kcscenariospeaker_global.h"
#include "networkquality.h"

#include <QWidget>

class IKcUser;
class KcBaseVideoWidget;
class KcUserInfoWidget;
class QLabel;

// One classroom on the second-screen wall: its video with signal, audio and hand-up icons on
// top and its school or user card below. Sizes follow the wall's scale ("extendScreenScale").
class KCSCENARIOSPEAKER_EXPORT KcExtendScreenThumbnailWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcExtendScreenThumbnailWidget(QWidget* parent = nullptr);

    // Builds the video and the overlays at the tile's current size.
    void initWidget();
    // Shows user (null: nobody, the overlays stay as they were) and follows its signals.
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser();
    void setNetworkState(bool online);
    void setSignalVisible(bool visible);
    void setAudioVisible(bool visible);
    void setSchoolVisible(bool visible);
    // The interaction tile: the whole second screen, without audio and hand-up icons.
    void setBigMode(bool big);
    void setInfoUser(IKcUser* user);
    // "ID_SHOW_SCHOOL" or "ID_SHOW_USER"; other texts change nothing.
    void setViewMode(QString type);

    KcBaseVideoWidget* videoWidget() const { return m_video; }
    QLabel* signalIcon() const { return m_signalIcon; }
    QLabel* audioIcon() const { return m_audioIcon; }
    QLabel* handupIcon() const { return m_handupIcon; }
    QLabel* schoolLogo() const { return m_schoolLogo; }
    QLabel* schoolLabel() const { return m_schoolLabel; }
    KcUserInfoWidget* userCard() const { return m_userCard; }

public slots:
    void slotOnAudioMuted(bool mute);
    void slotUserHandup(bool handup);
    void slotUserNetworkQuality(NetworkQuality networkQuality);

private:
    int px(double design) const { return static_cast<int>(design * m_scale); }
    void showSchoolText(int width, bool unknownWhenNoSchool);

    double m_scale;
    IKcUser* m_user = nullptr;
    KcBaseVideoWidget* m_video = nullptr;
    QLabel* m_signalIcon = nullptr;
    QLabel* m_audioIcon = nullptr;
    QLabel* m_handupIcon = nullptr;
    QLabel* m_schoolLogo = nullptr;
    QLabel* m_schoolLabel = nullptr;
    KcUserInfoWidget* m_userCard = nullptr;
};
