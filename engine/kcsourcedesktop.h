/*
 * Declares a video source whose only state is the classroom pointer, which has to be set before
 * start, stop or deliverFrame has any effect. The pointer is not owned, so the manager must stay
 * alive while it is set here.
 */
#pragma once

#include "kcengine_global.h"

#include <ikcvideosource.h>

#include <QObject>

// The desktop as the classroom's own video, through the SDK's desktop capture.
class KCENGINE_EXPORT KcSourceDesktop : public QObject, public IKcVideoSource
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSource)

public:
    explicit KcSourceDesktop(QObject* parent = nullptr);

    QObject* getObject() override;
    int getType() override;
    void setSourceInfo(QString info) override;
    QString getSourceInfo() override;
    void start() override;
    void stop() override;
    void deliverFrame(VideoFrame* frame) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;

private:
    IKcClassRoomManager* m_classroom = nullptr;
};
