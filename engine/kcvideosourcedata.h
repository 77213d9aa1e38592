#pragma once

#include "kcengine_global.h"

#include <ikcvideosourcedata.h>

#include <QJsonObject>
#include <QMap>
#include <QObject>

#include <atomic>

class IKcClassRoomManager;

// The store behind video-source switching: a copy of the video property published by the
// settings, per-scenario lookups, the source objects (one per type, made on demand and owned
// here) and the current source.
class KCENGINE_EXPORT KcVideoSourceData : public QObject, public IKcVideoSourceData
{
    Q_OBJECT

public:
    KcVideoSourceData(IKcClassRoomManager* classroom, QObject* parent);

    QObject* getObject() override;
    void setVideoProperty(const QJsonObject& property) override;
    QJsonObject getScenarioProperty(QString scenario) override;
    IKcVideoSource* getSource(int type) override;
    void setCurrentSource(IKcVideoSource* source) override;
    QStringList getScenarioList() override;
    QString getCurrentCamera() override;

private:
    IKcClassRoomManager* m_classroom;
    QJsonObject m_videoProperty;
    // Read on the SDK's capture thread (the frame observer asks for the current source).
    std::atomic<IKcVideoSource*> m_currentSource {nullptr};
    QMap<int, IKcVideoSource*> m_sources;
};
