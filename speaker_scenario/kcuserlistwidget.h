#pragma once

#include "kcscenariospeaker_global.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class IKcActionManager;
class IKcNetWorkManager;
class IKcUser;
class KcUserItemWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The speaker's pop-up list of the remote classrooms, grouped by the initial of their school,
// active ones first and raised hands on top, with a search and a mute-all bar. Listing users it
// mutes classrooms and invites one to an interaction; changing users a click picks the classroom
// to show in place of a video tile. One object serves one opening: it reports signalClose() and
// ignores its rows from then on.
class KCSCENARIOSPEAKER_EXPORT KcUserListWidget : public QWidget
{
    Q_OBJECT

public:
    KcUserListWidget(QWidget* parent, double scale);

    void setExcludedUids(QList<int> uids);
    // The classrooms with a raised hand, most recent first.
    void setHandupUsers(QList<IKcUser*> users);
    // 0 and 2 list users, 1 and 3 change a user.
    void setMode(int mode);
    void setNetWorkManager(IKcNetWorkManager* manager);
    void setActionManager(IKcActionManager* manager);
    void setUsers(QMap<int, IKcUser*> users, bool networkNormal);
    // A user joined while the list is open.
    void addUser(IKcUser* user);
    // A hand went up or down while the list is open; handupUsers is the updated hand-up list.
    void onUserHandup(QList<IKcUser*> handupUsers, IKcUser* user, bool isHandup);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* countLabel() const { return m_countLabel; }
    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* mainList() const { return m_mainList; }
    QListWidget* searchList() const { return m_searchList; }
    QStackedWidget* outerStack() const { return m_outerStack; }
    QStackedWidget* innerStack() const { return m_innerStack; }
    QWidget* muteAllBar() const { return m_muteAllWidget; }
    // The row shown at index of a list widget, or null.
    static KcUserItemWidget* rowAt(QListWidget* list, int index);

signals:
    void signalUserInteractive(IKcUser* pUser);
    void signalUserChanged(IKcUser* pUser);
    void signalClose();

public slots:
    void onCloseWindow();
    void slotMuteAudio(bool bMute);
    void slotMuteAll();
    void slotUserInteractive(IKcUser* pUser);
    void slotUserChanged(IKcUser* pUser);
    void slotUserStatusChanged(IKcUser* pUser);
    void slotSearchUser(QString text);
    void slotClearSearchInfo();
    void slotSortBtnClicked();
    void slotInternetStatusChanged(bool bNormal);
    void slotItemMoved(QPoint point);
    void slotItemPress(QPoint point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Ordered
    {
        QStringList keys;
        QStringList labels;
        int active = 0;
    };

    int px(double design) const { return static_cast<int>(design * m_scale); }
    void buildUi();
    QWidget* buildEmptyPage(const char* picture, const char* text, int spacing);
    QWidget* buildSearchBar();
    QWidget* buildHeaderRow();
    QListWidget* buildList();

    Ordered orderKeys(const QMap<QString, IKcUser*>& map, bool handupFirst) const;
    void enterUser(IKcUser* user, int sequence);
    void rebuildUserList();
    void rebuildSearchList();
    void searchUsers(const QString& text);
    bool matchesSearch(IKcUser* user, const QString& text) const;
    KcUserItemWidget* insertRow(IKcUser* user, const QString& label, int index, bool inSearchList);
    // Takes uid's row out of a list; answers whether it was active (false without a row).
    bool takeRow(QMap<int, QListWidgetItem*>& rows, QListWidget* list, int uid);
    void setCounts(int active, int rows);
    void setMuteAllEnabled(bool enabled);
    void clearLists();

    double m_scale;
    int m_mode = 0;
    QList<int> m_excludedUids;
    QList<IKcUser*> m_handupUsers;
    bool m_networkNormal = true;
    bool m_closed = false;
    bool m_dragging = false;
    QPoint m_pressOffset;
    QPoint m_lastRowPoint;
    int m_audioOnCount = 0;
    int m_activeCount = 0;
    int m_searchActiveCount = 0;
    QMap<int, IKcUser*> m_usersByUid;
    QMap<int, int> m_sequenceByUid;
    QMap<QString, IKcUser*> m_schoolMap;
    QMap<QString, IKcUser*> m_classroomMap;
    QMap<QString, IKcUser*> m_userNameMap;
    QMap<QString, IKcUser*> m_mobileMap;
    QMap<int, IKcUser*> m_searchHits;
    QMap<QString, IKcUser*> m_searchSchoolMap;
    QStringList m_rowLabels;
    QMap<int, QListWidgetItem*> m_mainRows;
    QMap<int, QListWidgetItem*> m_searchRows;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcActionManager* m_actionManager = nullptr;

    QLabel* m_titleLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QStackedWidget* m_outerStack = nullptr;
    QStackedWidget* m_innerStack = nullptr;
    QLineEdit* m_searchField = nullptr;
    QPushButton* m_searchClearBtn = nullptr;
    QPushButton* m_sortButton = nullptr;
    QLabel* m_sortIcon = nullptr;
    QLabel* m_sortText = nullptr;
    QWidget* m_muteAllWidget = nullptr;
    QPushButton* m_muteAllIcon = nullptr;
    QPushButton* m_muteAllText = nullptr;
    QList<QWidget*> m_listColumns;
    QList<QWidget*> m_placeholderColumns;
    QListWidget* m_mainList = nullptr;
    QListWidget* m_searchList = nullptr;
};
