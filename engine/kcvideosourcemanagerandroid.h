/*
 * Declares the manager that forwards scenario switches over a device link, behind the same
 * interface as a manager that runs sources itself. Callers therefore hand in the link, classroom
 * manager and source data first, then switch without knowing which manager is active.
 */
#pragma once

#include "kcengine_global.h"

#include <ikcvideosourcemanager.h>

#include <QObject>

// Current while the companion device carries the lesson: sends the scenario switch to it as a
// command and starts nothing here.
class KCENGINE_EXPORT KcVideoSourceManagerAndroid : public QObject, public IKcVideoSourceManager
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSourceManager)

public:
    explicit KcVideoSourceManagerAndroid(QObject* parent = nullptr);

    QObject* getObject() override;
    IKcVideoSource* getCurrentSource() override;
    // Type and source info are ignored; the scenario name alone is stored.
    void switchSource(const QString& scenario, int type, const QString& sourceInfo) override;
    void switchScenario(const QString& scenario) override;
    int stopVideo() override;
    void setAndroidDevManager(IKcAndroidDevManager* link) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;
    void setVideoSourceData(IKcVideoSourceData* data) override;
    QString getCurrentScenario() override;
    QStringList getScenarioList() override;
    void setNetworkState(bool online) override;
    void activate(QString scenario, bool online) override;
    QString deactivate() override;

private:
    // This pointer, the source data and the link are borrowed: the class never deletes them.
    IKcClassRoomManager* m_classroom = nullptr;
    IKcVideoSourceData* m_sourceData = nullptr;
    QString m_currentScenario;
    IKcAndroidDevManager* m_link = nullptr;
    bool m_online = true;
};
