/*
 * Declares the interaction window and the two signals through which it reports to its owner. It
 * acts on the user object directly for muting and source switching, but leaves ending the
 * interaction to whoever receives onCloseBtnClick. The getters hand out the child widgets, which
 * are null until initWidget has run and stay owned by the window.
 */
#pragma once

#include "kcscenariospeaker_global.h"
#include "networkquality.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class IKcClassRoomManager;
class IKcUser;
class KcBaseVideoWidget;
class KcSourcePopup;
class QPushButton;
class QVBoxLayout;

// The floating window of an interaction: the listener classroom's video with its microphone,
// source pop-up, school, full-screen and close buttons. It is dragged around while not full
// screen; closing it asks the teaching window to end the interaction.
class KCSCENARIOSPEAKER_EXPORT KcInteractiveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcInteractiveWidget(QWidget* parent = nullptr);

    // Size the window first.
    void initWidget();
    void setIKcClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setIKcUser(IKcUser* user);
    IKcUser* getIKcUser() const { return m_user; }
    // Full screen on screen 0, or back to the geometry before it.
    void setFullScreen(bool full);
    // Only marks the source in the pop-up; it does not switch the user's video.
    void setCurrentSource(QString sourceId);
    void refreshSourceButtons();

    KcBaseVideoWidget* videoWidget() const { return m_videoWidget; }
    QPushButton* audioButton() const { return m_audioButton; }
    QPushButton* moreButton() const { return m_moreButton; }
    QPushButton* schoolButton() const { return m_schoolButton; }
    QPushButton* fullScreenButton() const { return m_fullScreenButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    KcSourcePopup* sourcePopup() const { return m_popup; }

signals:
    // Sent by the close button and by closing the window. The user is null if none is set.
    void onCloseBtnClick(IKcUser* user);
    // Sent for each source chosen in the pop-up, even when the window did not switch the user
    // itself.
    void signalSwitchVideoSource(QString sourceId, IKcUser* user);

public slots:
    void slotInternetStatusChanged(bool bNetWorkError);
    void slotOnAudioMuted(bool mute);
    void slotOnSwitchVideo(QString sScenario);
    void slotUserNetworkQuality(NetworkQuality networkQuality);
    // Serves the window buttons and relies on sender(), so it must be reached through a signal.
    void slotClickButton();

private slots:
    void slotSpeakerVideoBtnClicked();
    void slotStudentVideoBtnClicked();
    void slotBoothVideoBtnClicked();
    void slotRecordBroadcastBtnClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* windowButton(const char* objectName, const char* id, const char* style);
    QString scaled(const char* style) const;
    // Passes keepPrevious on to the user's switchVideoSource.
    void chooseSource(const char* sourceId, bool keepPrevious);
    void closeSourcePopup();
    void setLayoutMargins(int design);

    double m_scale = 1.0;
    // Not owned and not watched for deletion; call setIKcUser(nullptr) before the user object goes
    // away.
    IKcUser* m_user = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    KcBaseVideoWidget* m_videoWidget = nullptr;
    QPushButton* m_audioButton = nullptr;
    QPushButton* m_moreButton = nullptr;
    QPushButton* m_schoolButton = nullptr;
    QPushButton* m_fullScreenButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    KcSourcePopup* m_popup = nullptr;
    QVBoxLayout* m_layout = nullptr;
    // False only while full screen.
    bool m_movable = true;
    // True from a left press until the next release.
    bool m_dragging = false;
    QPoint m_dragOffset;
    // Stored on entering full screen and applied on leaving it.
    QRect m_normalGeometry;
};
