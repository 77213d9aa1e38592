#pragma once

#include <QString>

// One camera of the video-source settings' camera list.
struct KcCameraEntry
{
    QString id;
    QString name;
    int reserved = 0; // always 0
};
