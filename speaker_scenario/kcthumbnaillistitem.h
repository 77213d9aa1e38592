#pragma once

#include "kcscenariospeaker_global.h"
#include "kcsignalwidget.h"
#include "networkquality.h"
#include "userstatus.h"

#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class IKcClassRoomManager;
class IKcUser;
class KcBaseVideoWidget;
class KcSourcePopup;
class KcUserInfoWidget;
class QLabel;
class QPushButton;

// One video tile of the control panel: a classroom's video with its network level, microphone,
// raised hand, switch and source buttons over it, and its school or user card at the bottom.
// A click on a listener's tile asks for an interaction with that classroom.
class KCSCENARIOSPEAKER_EXPORT KcThumbnailListItem : public QWidget
{
    Q_OBJECT

public:
    explicit KcThumbnailListItem(QWidget* parent = nullptr);

    void setIKcClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    // info: "type" ("Speaker" or "Listener"), "width" and "height" of the video.
    void initWidget(QJsonObject info);
    // Null empties the video and forgets the user; the buttons stay as they were.
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser() const { return m_user; }
    void setHandupVisible(bool visible);
    void setUserCardVisible(bool visible);

    void showSourcePopup(bool show);
    void refreshSourceButtons();
    void setCurrentSource(QString sourceId);
    // The canvas button back to normal once the canvas program closed.
    void resetCanvasButton();

    KcBaseVideoWidget* videoWidget() const { return m_videoWidget; }
    QPushButton* signalButton() const { return m_signalButton; }
    QPushButton* handupMark() const { return m_handupMark; }
    QPushButton* moreButton() const { return m_moreButton; }
    QPushButton* audioButton() const { return m_audioButton; }
    QPushButton* switchButton() const { return m_switchButton; }
    QPushButton* schoolBar() const { return m_schoolBar; }
    QLabel* schoolLabel() const { return m_schoolLabel; }
    KcUserInfoWidget* userCard() const { return m_userCard; }
    KcSourcePopup* sourcePopup() const { return m_popup; }
    KcSignalWidget* signalWindow() const { return m_signalWindow; }

signals:
    void signalOpenNetCanvas();
    // Declared for the list's forwarding; no operation of the tile emits it.
    void signalOnVisualizer(IKcUser* user);
    void signalSwitchVideoSource(QString sourceId, IKcUser* user);
    void signalUserViewChanged(QString sType, IKcUser* user);
    void signalShowAudioVideoBtn(int uid, bool isShow);
    void signalBeginInteractive(IKcUser* user);
    void signalSwitchUser(IKcUser* user);

public slots:
    void slotOnAudioMuted(bool mute);
    void slotOnSwitchVideo(QString sScenario);

private slots:
    void slotUserInfoWidgetClicked();
    void slotOnUserStatusChanged(UserStatus status);
    void slotButtonClicked();
    void slotUserNetworkQuality(NetworkQuality networkQuality);
    void slotUserHandup(bool isHandup);
    void slotScreenVideoBtnClicked();
    void slotSpeakerVideoBtnClicked();
    void slotStudentVideoBtnClicked();
    void slotCanvasBtnClicked();
    void slotBoothVideoBtnClicked();
    void slotRecordBroadcastBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* overlayButton(const char* id, int width, int height, const QString& style);
    void connectUser(IKcUser* user, bool connect);
    void applyStatus(UserStatus status);
    // Switches the user to sourceId when allowed, then always reports the choice.
    void chooseSource(const char* sourceId, bool allowed, bool keepPrevious);
    QString scaled(const char* style) const;

    double m_scale = 1.0;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcUser* m_user = nullptr;
    KcBaseVideoWidget* m_videoWidget = nullptr;
    // The signal window deletes itself on close; a closed one is made again.
    QPointer<KcSignalWidget> m_signalWindow;
    KcUserInfoWidget* m_userCard = nullptr;
    QPushButton* m_signalButton = nullptr;
    QPushButton* m_moreButton = nullptr;
    QPushButton* m_audioButton = nullptr;
    QPushButton* m_switchButton = nullptr;
    QPushButton* m_schoolBar = nullptr;
    QPushButton* m_handupMark = nullptr;
    QLabel* m_schoolLabel = nullptr;
    KcSourcePopup* m_popup = nullptr;
    QPoint m_pressPos;
    bool m_canvasOpening = false;
};
