#pragma once

#include <QString>

class IKcVideoSourceData;

// A video scenario resolved to a source: its type (0 camera, 1 RTSP, 2 desktop, 3 booth) and
// the camera id or RTSP address from the scenario's settings.
struct KcScenarioResolution
{
    QString scenario;
    int type = 2;
    QString info;

    // replaceDefault: "ID_VIDEO_SCENARIO_DEFAULT" stands for the current camera scenario.
    static KcScenarioResolution resolve(const QString& scenario, IKcVideoSourceData* data, bool replaceDefault);
};
