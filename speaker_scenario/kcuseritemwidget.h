#pragma once

#include "kcscenariospeaker_global.h"
#include "userstatus.h"

#include <QPoint>
#include <QWidget>

class IKcUser;
class QLabel;
class QPushButton;

// One remote classroom in the user list: group letter, school, classroom and user name, raised
// hand, and (listing users) its audio and interaction buttons. Follows the user's audio, hand and
// presence and reports clicks and pointer moves to the list.
class KCSCENARIOSPEAKER_EXPORT KcUserItemWidget : public QWidget
{
    Q_OBJECT

public:
    KcUserItemWidget(QWidget* parent, double scale);

    // Fills the row for user (null leaves it as built); networkNormal false shows it greyed out
    // and follows none of the user's signals.
    void setUser(int mode, QString label, IKcUser* user, bool networkNormal);
    void setBackColor(QString colour);
    void setAudioOn(bool on);

    IKcUser* user() const { return m_user; }
    bool isAudioOn() const { return m_audioOn; }
    QPushButton* letterButton() const { return m_letterBtn; }
    QLabel* schoolLabel() const { return m_schoolLabel; }
    QLabel* classroomLabel() const { return m_classroomLabel; }
    QLabel* userNameLabel() const { return m_userNameLabel; }
    QPushButton* handupMark() const { return m_handupMark; }
    QPushButton* audioButton() const { return m_audioBtn; }
    QPushButton* interactiveButton() const { return m_interactiveBtn; }

signals:
    void signalUserInteractive(IKcUser* pUser);
    void signalUserChanged(IKcUser* pUser);
    void signalUserStatus(IKcUser* pUser);
    // bMute carries the new audio-on state: true when the audio was just turned on.
    void signalMuteAudio(bool bMute);
    void signalMousePress(QPoint point);
    void signalMouseMove(QPoint point);

public slots:
    void slotAudioBtnClicked(bool bMute);
    void slotUserHandup(bool bHnadUp);
    void slotUserInteractive();
    void slotUserStatus(UserStatus status);
    void slotOnAudioMuted(bool bMute);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int px(double design) const { return static_cast<int>(design * m_scale); }
    void setActiveLook(bool active);
    void showButtons(bool buttons);

    double m_scale;
    bool m_audioOn = false;
    IKcUser* m_user = nullptr;
    int m_mode = 0;
    bool m_networkNormal = true;
    QPoint m_pressPoint;

    QWidget* m_backWidget = nullptr;
    QPushButton* m_letterBtn = nullptr;
    QLabel* m_schoolLabel = nullptr;
    QLabel* m_classroomLabel = nullptr;
    QLabel* m_userNameLabel = nullptr;
    QLabel* m_accountLabel = nullptr;
    QPushButton* m_handupMark = nullptr;
    QPushButton* m_audioBtn = nullptr;
    QPushButton* m_interactiveBtn = nullptr;
    QLabel* m_placeholderA = nullptr;
    QLabel* m_placeholderB = nullptr;
};
