#include "kcscenariomanager.h"

#include <QDebug>
#include <QJsonDocument>

KcScenarioManager::KcScenarioManager(QObject* parent)
    : QObject(parent)
{
}

KcScenarioManager::~KcScenarioManager() = default;

QObject* KcScenarioManager::getObject()
{
    return this;
}

void KcScenarioManager::startScenario(QJsonObject json)
{
    m_lastStartJson = json;
    ++m_startCount;
    qDebug().noquote() << "KcScenarioManager (stand-in): startScenario"
                       << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void KcScenarioManager::switchScenario(QJsonObject json)
{
    qDebug().noquote() << "KcScenarioManager (stand-in): switchScenario ignored"
                       << json.value(QStringLiteral("scenario")).toString();
}

void KcScenarioManager::receiveScenarioCommand(QJsonObject json)
{
    startScenario(json);
}

void KcScenarioManager::setNetWorkManager(IKcNetWorkManager* manager)
{
    if (manager)
        m_networkManager = manager;
}

void KcScenarioManager::setConfigManager(IKcConfigManager* manager)
{
    m_configManager = manager;
}

void KcScenarioManager::setAndroidDevManager(IKcAndroidDevManager* manager)
{
    m_androidDevManager = manager;
}
