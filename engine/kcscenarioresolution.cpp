/*
 * Turns a scenario name into what a video source needs. The desktop scenario, or a call without
 * source data, keeps type 2 and an empty info.
 */
#include "kcscenarioresolution.h"

#include "kcengineconstants.h"

#include <ikcvideosourcedata.h>

#include <QJsonObject>

using namespace KcEngineConstants;

KcScenarioResolution KcScenarioResolution::resolve(const QString& scenario, IKcVideoSourceData* data,
                                                   bool replaceDefault)
{
    KcScenarioResolution r;
    r.scenario = scenario;
    if (scenario == QLatin1String(kScenarioDesktop) || !data)
        return r;
    if (replaceDefault && scenario == QLatin1String(kScenarioDefault))
        r.scenario = data->getCurrentCamera();
    const QJsonObject property = data->getScenarioProperty(r.scenario);
    // RTSP is tested first, so a booth scenario marked as RTSP gives type 1, not 3. The settings
    // are looked up under the name that replaced the default.
    if (property.value(QLatin1String("isRtsp")).toBool()) {
        r.info = property.value(QLatin1String("RtspUrl")).toString();
        r.type = 1;
    } else {
        r.info = property.value(QLatin1String("DevID")).toString();
        r.type = r.scenario == QLatin1String(kScenarioBooth) ? 3 : 0;
    }
    return r;
}
