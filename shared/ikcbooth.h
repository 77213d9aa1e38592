#pragma once

#include "kcvideoframe.h"
#include "visualizerstate.h"

#include <QJsonObject>
#include <QString>
#include <QtPlugin>

class QObject;
class IKcVideoDataList;
class IKcYUVDataCallBack;

// Implemented by the booth library; the engine links it.
#if defined(KCBOOTH_LIBRARY)
#define IKCBOOTH_EXPORT Q_DECL_EXPORT
#else
#define IKCBOOTH_EXPORT Q_DECL_IMPORT
#endif

// The booth (document) camera: opens the camera given by its id, queues every captured sample and
// converts samples into I420 pictures of the caller's size and the set rotation. The implementing
// object emits signalVideoSourceState(VisualizerState) from the capture thread.
class IKCBOOTH_EXPORT IKcBooth
{
public:
    // The process-wide booth, created on the first call.
    static IKcBooth* instance();

    virtual IKcVideoDataList* getIKcVideoDataList() = 0;
    virtual QObject* getObject() = 0;
    virtual void release() = 0;
    virtual void setIKcYUVDataCallBack(IKcYUVDataCallBack* cb) = 0;
    // 0, or a negative code: -2 no camera at all, -5 no camera with that id, -10 the camera refused
    // to open, -12 it refused the chosen format.
    virtual int open(const QString& devicePath) = 0;
    virtual int setCapFormat(const QJsonObject& format) = 0;
    // -1 while no format was chosen; else {"width", "height", "fps", "format" (FourCC)} and 0.
    virtual int getCapFormat(QJsonObject& format) = 0;
    virtual int convert(const void* src, const int& len, KcVideoFrame& dst) = 0;
    virtual int close() = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual bool isRunning() const = 0;
    virtual void setVideoSourceState(const VisualizerState& state) = 0;
    // 1: 90 degrees, 2: 180, 3: 270, anything else: 0.
    virtual void rotate(const int& code) = 0;

protected:
    ~IKcBooth() = default;
};

#define IKcBooth_iid "com.zqt.PlexRoom.IKcBooth/1.0"
Q_DECLARE_INTERFACE(IKcBooth, IKcBooth_iid)
