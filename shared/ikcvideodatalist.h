#pragma once

#include <QtPlugin>

// The booth's captured samples, oldest first, as the camera sent them (MJPG or packed YUY2).
class IKcVideoDataList
{
public:
    // Takes the oldest sample. *length is the size of buffer; when the sample fits it is copied and
    // *length becomes its size. False when length is null, nothing is queued, or the sample does
    // not fit (it is dropped all the same).
    virtual bool popVideoData(void* buffer, int* length) = 0;

protected:
    ~IKcVideoDataList() = default;
};

#define IKcVideoDataList_iid "IKcVideoDataList"
Q_DECLARE_INTERFACE(IKcVideoDataList, IKcVideoDataList_iid)
