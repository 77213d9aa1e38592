/*
 * Keeps the state of a two-page form in one widget: the pointers to its pages, edits and labels
 * start null, and the texts, ids and flags beside them are members so that separate slot calls can
 * share them. Events come in through the private slots and the event filter, and the one signal
 * carries a device id out. The network interfaces are only forward-declared here, so code that
 * calls them has to include their own headers.
 */
#pragma once

#include "facet_global.h"

#include <QJsonObject>
#include <QWidget>

class IKcNetWorkManager;
class IKcHttpRequester;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Enrols this classroom computer with the school's back end: a registration page (school code
// looked up at once, classroom name, student count) and a finish page that reports the new
// device id with signalRegeditSuccess; the id also goes to "uid" and "deviceInfo.ini".
class FACET_EXPORT KcLoginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KcLoginWidget(QWidget* parent = nullptr, double scale = 1.0);

    void setIKcNetWorkManager(IKcNetWorkManager* manager);
    void initWidget();
    void showWidget();
    void hideWidget();

    bool isFinishPageVisible() const;

signals:
    void signalRegeditSuccess(const QString& sDevID);

private slots:
    void slotBtnClicked();
    void slotInternetStatusChanged(bool bNormal);
    void slotSchoolIDEditEndFinish(const QString& sData);
    void slotClassTypeEditEndFinish(const QString& sData);
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

protected:
    // Qt calls this only for objects on which installEventFilter was called with this widget;
    // returning true stops the event from reaching them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildStepRow(QWidget* parent, bool finishPage);
    QWidget* buildRegisterPage(QWidget* parent);
    QWidget* buildFinishPage(QWidget* parent);
    QLineEdit* makeEdit(QWidget* parent, const char* placeholderId, bool digitsOnly);
    QLabel* makeValueRow(QWidget* parent, QVBoxLayout* rows, const char* captionId, bool wraps);
    void setNextEnabled(bool enabled);
    void updateNextButton();
    void checkSchoolByID();
    void sendRequest(const char* apiProperty, const QMap<QString, QString>& params);
    void handleSchoolReply(const QJsonObject& reply);
    void handleRegisterReply(const QJsonObject& reply);
    QString elided(const QString& text, int designWidth) const;

    IKcNetWorkManager* m_networkManager = nullptr;
    IKcHttpRequester* m_requester = nullptr;
    // Has no default here, unlike the pointers around it, so the constructor must set it before
    // anything is sized.
    double m_scale;
    QWidget* m_content = nullptr;
    QWidget* m_registerPage = nullptr;
    QWidget* m_finishPage = nullptr;
    QLineEdit* m_schoolCodeEdit = nullptr;
    QLineEdit* m_classNameEdit = nullptr;
    QLineEdit* m_studentEdit = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLabel* m_schoolNameLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_regionValue = nullptr;
    QLabel* m_schoolValue = nullptr;
    QLabel* m_classValue = nullptr;
    QLabel* m_studentValue = nullptr;
    QString m_province;
    QString m_city;
    QString m_county;
    QString m_deviceId;
    QString m_platformName;
    QString m_schoolId;
    QString m_editStyle;
    QString m_captionStyle;
    QString m_activeButtonStyle;
    QString m_inactiveButtonStyle;
    // Starts true, so the form counts as online until a network report says otherwise.
    bool m_online = true;
    bool m_schoolFound = false;
    bool m_requesterConnected = false;
};
