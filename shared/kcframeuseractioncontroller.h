#pragma once

#include "ikcframeuseractionscontroller.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The whiteboard frame builds this same source again with KC_ACTION_BASE_NAMESPACE defined, so that
// the two libraries' classes, both exported, never replace each other in one process.
#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

// Reports the watched actions, under the names of "useractioninfo.ini", to the user-action sink.
// The framework and the whiteboard frame each build it from the same source.
class KcFrameUserActionController : public QObject, public IKcFrameUserActionsController
{
    Q_OBJECT
    Q_INTERFACES(IKcFrameUserActionsController)

public:
    KcFrameUserActionController(IKcUserActionManager* sink, QObject* parent);
    ~KcFrameUserActionController() override;

    QObject* getObject() override;
    void reportUserAction(const QString& name, const QVariantMap& info) override;
    void reportUserAction(const QString& name) override;
    void watchAction(IKcAction* action) override;
    void setDefaultInfo(const QVariantMap& info) override;
    void setActionInfo(const QVariantMap& names) override;
    QString actionName(const QString& id) override;
    int loadActionInfo(const QString& fileName) override;
    void setUserActionManager(IKcUserActionManager* sink) override;

    virtual void reportActionInfo(const QVariantMap& info);

private slots:
    void slotActionManagerResult(bool, QString sMessage);
    void slotActionTriggered(bool checked);
    void slotActionTriggered();
    void slotCustomActionTriggered(QString sActionID, QVariantMap info, bool checked);
    void slotCustomActionTriggered(QString sActionID, QVariantMap info);
    void slotCustomActionTriggered(QString sActionID);

private:
    IKcUserActionManager* m_sink = nullptr;
    QStringList m_watchedIds;
    QMap<QString, QVariant> m_names;
    QMap<QString, QVariant> m_defaultInfo;
};

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
using KC_ACTION_BASE_NAMESPACE::KcFrameUserActionController;
#endif
