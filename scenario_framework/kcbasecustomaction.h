#pragma once

#include "kcscenarioactions_global.h"
#include "ikcaction.h"
// The canvas belongs to the whiteboard frame, which declares it as a meta type; actions only
// keep the pointer.
#include "ikccanvas.h"

#include <QAction>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVariantMap>

// A library that loads beside this one and needs an action base of its own builds these same
// files again with KC_ACTION_BASE_NAMESPACE defined, so the two classes do not replace each other.
#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

// Base of every classroom action: a QAction carrying an id, routing members and JSON parameters.
class KCSCENARIOACTIONS_EXPORT KcBaseCustomAction : public QAction, public IKcAction
{
    Q_OBJECT
    Q_INTERFACES(IKcAction)
    Q_PROPERTY(QString ID READ id WRITE setID)
    Q_PROPERTY(IKcCanvas* Canvas READ canvas WRITE setCanvas)
    Q_PROPERTY(QJsonObject PropertyInfo READ propertyInfo WRITE setPropertyInfo)
    Q_PROPERTY(QString Scenario READ scenario WRITE setScenario)
    Q_PROPERTY(QString From READ from WRITE setFrom)

public:
    explicit KcBaseCustomAction(QObject* parent);
    ~KcBaseCustomAction() override;

    QObject* getObject() override;
    QAction* getAction() override;
    void setID(const QString& id) override;
    void setCanvas(IKcCanvas* canvas) override;
    void setPropertyInfo(const QJsonObject& info) override;
    QJsonObject propertyInfo() override;
    // The base ignores info: it runs with the parameters it holds.
    void triggerAction(const QJsonObject& info) override;
    // Activates the QAction, so work connected to triggered(bool) runs.
    void triggerAction() override;
    void bindingUI(IKcTestAutoUI* ui) override;
    void unBindingUI(IKcTestAutoUI* ui) override;
    bool isSucceed(QJsonObject& info) override;
    void notifyErrorInfo(const QJsonObject& info) override;
    void notifySucceeInfo(const QJsonObject& info) override;
    void setScenario(::IKcScenario*& scenario) override;
    void bingingStatisticsAction(IKcAction* action) override;

    virtual QString scenario();
    virtual void setScenario(const QString& scenario);
    virtual QString from();
    virtual void setFrom(const QString& from);

    QString id() const { return m_id; }
    IKcCanvas* canvas() const { return m_canvas; }

signals:
    void customTriggered(QVariantMap info = QVariantMap(), bool checked = false);
    void customTriggered(QString sActionID, QVariantMap info = QVariantMap(), bool checked = false);

protected:
    // Replaces the parameters without taking the routing members (the actions' own triggers).
    void replacePropertyInfo(const QJsonObject& info);
    ::IKcScenario** scenarioPointer() const { return m_scenarioPointer; }
    IKcAction* statisticsAction() const { return m_statisticsAction; }
    int boundUICount() const { return m_boundUIs.size(); }

private:
    QString m_id;
    IKcCanvas* m_canvas = nullptr;
    // Engine events trigger some actions on SDK threads while the GUI thread reads the parameters.
    mutable QMutex m_propertyInfoMutex;
    QJsonObject m_propertyInfo;
    bool m_succeed = false;
    QList<IKcTestAutoUI*> m_boundUIs;
    QJsonObject m_resultInfo;
    QString m_scenario;
    QString m_from;
    ::IKcScenario** m_scenarioPointer = nullptr;
    IKcAction* m_statisticsAction = nullptr;
};

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
#endif
