#pragma once

#include "facet_global.h"
#include "kccustomdialogshadoweffect.h"

#include <wirehubtypes.h>

#include <QJsonObject>

class QLabel;
class QPushButton;
class IKcNetWorkManager;
class IKcVersionChecker;

// The about page of the home menu: logo, title, version and rights from version.ini, and a
// check-update button that asks the network centre's version checker and, on its answer, has
// it start the updater unless this classroom's updater already runs.
class FACET_EXPORT KcMenuAboutWgt : public KcCustomDialogShadowEffect
{
    Q_OBJECT
public:
    explicit KcMenuAboutWgt(QWidget* parent = nullptr, double scale = 1.0);

    void setIKcNetWorkManager(IKcNetWorkManager* manager);
    void initWidget();
    void showWidget();

protected slots:
    void slotCloseBtnClicked();
    void slotCheckBtnClicked();
    void slotCheckError(ErrorInfo info);
    void slotCheckUpDate(QJsonObject result);
    void slotInternetStatusChanged(bool bStatus);

private:
    void showToastWidget(const QString& text);

    double m_pageScale;
    bool m_online = true;
    QWidget* m_centerWidget = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_rightsLabel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    QPushButton* m_checkButton = nullptr;
    QLabel* m_updateMark = nullptr;
    IKcNetWorkManager* m_networkManager = nullptr;
    IKcVersionChecker* m_versionChecker = nullptr;
};
