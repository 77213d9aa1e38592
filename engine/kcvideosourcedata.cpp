/*
 * Creates the video sources on demand, one per type, and keeps them for reuse along with the one
 * that is current. It also answers from the JSON video property which scenarios can be offered.
 * The current source is atomic because the capture thread reads it; the table of sources has no
 * such protection.
 */
#include "kcvideosourcedata.h"

#include "kcengineconstants.h"
#include "kcenginelog.h"
#include "kcsourcecamera.h"
#include "kcsourcedesktop.h"
#include "kcsourcertsp.h"
#include "kcsourcevisualizer.h"

using namespace KcEngineConstants;

KcVideoSourceData::KcVideoSourceData(IKcClassRoomManager* classroom, QObject* parent)
    : QObject(parent)
    , m_classroom(classroom)
{
}

QObject* KcVideoSourceData::getObject()
{
    return this;
}

void KcVideoSourceData::setVideoProperty(const QJsonObject& property)
{
    m_videoProperty = property;
}

QJsonObject KcVideoSourceData::getScenarioProperty(QString scenario)
{
    // A missing level yields an empty object, so an unknown scenario needs no check here.
    return m_videoProperty.value(QLatin1String("property")).toObject().value(scenario).toObject();
}

IKcVideoSource* KcVideoSourceData::getSource(int type)
{
    // Other types ask for the current source, also from the capture thread: the table is not read.
    if (type < 0 || type > 3)
        return m_currentSource.load();
    // Repeated requests for a type get the same object, with whatever state earlier users left in
    // it.
    if (IKcVideoSource* source = m_sources.value(type))
        return source;
    IKcVideoSource* source = nullptr;
    switch (type) {
    case 0:
        source = new KcSourceCamera(this);
        break;
    case 2:
        source = new KcSourceDesktop(this);
        break;
    case 3:
        source = new KcSourceVisualizer(this);
        break;
    case 1:
        source = new KcSourceRTSP(this);
        break;
    default:
        return m_currentSource.load();
    }
    // Done once, at creation and before the source enters the table, so no caller gets one without
    // its classroom.
    source->setClassRoomManager(m_classroom);
    m_sources.insert(type, source);
    return source;
}

void KcVideoSourceData::setCurrentSource(IKcVideoSource* source)
{
    // Null is allowed; getSource(-1) then returns null, and callers have to check.
    m_currentSource = source;
}

QStringList KcVideoSourceData::getScenarioList()
{
    const QJsonObject property = m_videoProperty.value(QLatin1String("property")).toObject();
    auto configured = [&property](const char* scenario) {
        // isRtsp decides which key counts: if true, RtspUrl must be filled; if false or missing,
        // DevID. A scenario with isRtsp true and only a DevID is therefore left out.
        const QJsonObject o = property.value(QLatin1String(scenario)).toObject();
        return o.value(QLatin1String("isRtsp")).toBool() ? !o.value(QLatin1String("RtspUrl")).toString().isEmpty()
                                                        : !o.value(QLatin1String("DevID")).toString().isEmpty();
    };
    // These two come first and are listed without a check, so the camera entry is empty when
    // videoCurCamera is missing.
    QStringList list {QLatin1String(kScenarioDesktop), getCurrentCamera()};
    if (configured(kScenarioTeacher))
        list.append(QLatin1String(kScenarioTeacher));
    if (configured(kScenarioStudent))
        list.append(QLatin1String(kScenarioStudent));
    // The booth is judged by its DevID alone and the recorded broadcast by its RtspUrl alone;
    // isRtsp plays no part for either.
    if (!property.value(QLatin1String(kScenarioBooth)).toObject().value(QLatin1String("DevID")).toString().isEmpty())
        list.append(QLatin1String(kScenarioBooth));
    if (!property.value(QLatin1String(kScenarioRecordedBroadcast))
             .toObject()
             .value(QLatin1String("RtspUrl"))
             .toString()
             .isEmpty())
        list.append(QLatin1String(kScenarioRecordedBroadcast));
    return list;
}

QString KcVideoSourceData::getCurrentCamera()
{
    return m_videoProperty.value(QLatin1String("videoCurCamera")).toString();
}
