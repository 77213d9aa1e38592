#include "kcandroiddevmanager.h"

#include <QDebug>

KcAndroidDevManager::KcAndroidDevManager(QObject* parent)
    : QObject(parent)
{
}

KcAndroidDevManager::~KcAndroidDevManager() = default;

QObject* KcAndroidDevManager::getObject()
{
    return this;
}

void KcAndroidDevManager::setEventHandler(IKcEventHandler* handler)
{
    m_eventHandler = handler;
}

bool KcAndroidDevManager::isConnected()
{
    return false;
}

void KcAndroidDevManager::disconnectDevice()
{
}

void KcAndroidDevManager::startDiscovery()
{
    qDebug() << "KcAndroidDevManager (stand-in): no companion-device discovery";
}

void KcAndroidDevManager::connectLocalDevice()
{
    qDebug() << "KcAndroidDevManager (stand-in): no companion device to connect";
}

void KcAndroidDevManager::sendMessage(QJsonObject message)
{
    qDebug() << "KcAndroidDevManager (stand-in): not connected, dropped"
             << message.value(QStringLiteral("eventid")).toString();
}
