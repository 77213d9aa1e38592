/*
 * Declares a panel that is set up in steps: construct it, set both managers, then call initWidget.
 * Until then the child pointers are null, so the accessors return null and the methods that
 * forward to the list or header must not be called. Afterwards the owner pushes class, network and
 * user changes in through the public methods and listens to the signals for what the speaker
 * chose.
 */
#pragma once

#include "kcscenariospeaker_global.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWidget>

class IKcActionManager;
class IKcClassRoomManager;
class IKcUser;
class KcSpeakCourseInfoWidget;
class KcSpeakerListButton;
class KcThumbnailList;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The speaker screen's floating control panel: the course header, the four video tiles (or the
// network-error page), and the class, user-list and adjustment buttons. It turns clicks into
// signals for the teaching window and forwards its tiles' signals.
class KCSCENARIOSPEAKER_EXPORT KcThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit KcThumbnail(QWidget* parent = nullptr);

    // Stores the pointer without taking ownership; the manager has to outlive its use here.
    void setIKcActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setIKcClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void initWidget();

    // May be called again with a new record; the local user's video signal is connected to the
    // header just once.
    void setClassData(QJsonObject courseRecord);
    // 0 class not yet startable, 1 before the start time, any other value the class runs.
    void setClassState(int state);
    // False swaps the tiles for the error page and class over for exit; true swaps them back.
    void setNetStatus(bool normal);
    // Empties the joined listeners, tiles and hand-up number, but leaves the class buttons to
    // setClassState.
    void onClassOver();
    void setHandupNumbers(int count);
    // eventId: "ID_USER_JOIN", "ID_USER_LEAVE" or "ID_USER_OFFLINE".
    void updateListenerCount(QString eventId, IKcUser* user);
    void changeUser(IKcUser* oldUser, IKcUser* newUser);
    // Needs the list, so call it after initWidget.
    QList<int> getThumbnailUids() const;
    void setAllHandupVisible(bool visible);
    void hideSourcePopup();
    void resetCanvasButton();

    KcSpeakCourseInfoWidget* courseHeader() const { return m_header; }
    KcThumbnailList* thumbnailList() const { return m_list; }
    QWidget* listPage() const { return m_listPage; }
    QWidget* errorPage() const { return m_errorPage; }
    QLabel* errorIcon() const { return m_errorIcon; }
    QLabel* errorText() const { return m_errorText; }
    QPushButton* classStartButton() const { return m_classStartButton; }
    QPushButton* classOverButton() const { return m_classOverButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    KcSpeakerListButton* listButton() const { return m_listButton; }
    QPushButton* adjustButton() const { return m_adjustButton; }

signals:
    void signalUserAdjust();
    // The flag is passed on unchanged from the button's clicked signal.
    void signalUserExit(bool checked);
    void signalClassoverClicked(bool checked);
    void signalListBtnClicked(bool checked);
    // A request to the owner, sent when the panel loses activation.
    void signalThumbnailHide();
    void signalStartInteractive(IKcUser* user);
    void signalWindowFixed(bool fixed);
    // Sent after the panel has already switched to the class-over button.
    void signalStartClass();
    void signalSpeakerSwitchUser(IKcUser* user);
    void signalOpenNetCanvas();
    void signalOnVisualizer(IKcUser* user);
    void signalSwitchVideoSource(QString sourceId, IKcUser* user);
    void signalUserViewChanged(QString sType, IKcUser* user);

public slots:
    void slotOnUserJoined(IKcUser* user);
    void slotClassstartClicked();
    void slotExitButtonClicked();

protected:
    bool event(QEvent* event) override;

private:
    QPushButton* classButton(QPushButton* button, const char* objectName, const QString& text, const char* icon,
                             const char* style);
    void showErrorPage();

    double m_scale = 1.0;
    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    QWidget* m_backWidget = nullptr;
    KcSpeakCourseInfoWidget* m_header = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_errorPage = nullptr;
    KcThumbnailList* m_list = nullptr;
    QLabel* m_errorIcon = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_classStartButton = nullptr;
    QPushButton* m_classOverButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    KcSpeakerListButton* m_listButton = nullptr;
    QPushButton* m_adjustButton = nullptr;
    // Uids as decimal text, each held once; the length is the first number of the header's count.
    QStringList m_joinedListeners;
    // Starts true, matching the list page that initWidget leaves visible.
    bool m_networkNormal = true;
};
