#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QObject;
class IKcVideoSource;

// The shared store behind video-source switching: the video property, the source objects (one
// per type) and the current source.
class IKcVideoSourceData
{
public:
    virtual QObject* getObject() = 0;
    virtual void setVideoProperty(const QJsonObject& property) = 0;
    virtual QJsonObject getScenarioProperty(QString scenario) = 0;
    // 0..3 the source of that type (made on first request); any other type: the current source.
    virtual IKcVideoSource* getSource(int type) = 0;
    virtual void setCurrentSource(IKcVideoSource* source) = 0;
    virtual QStringList getScenarioList() = 0;
    virtual QString getCurrentCamera() = 0;

protected:
    ~IKcVideoSourceData() = default;
};
