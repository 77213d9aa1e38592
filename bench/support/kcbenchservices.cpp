/*
 * Starts the broker once the temporary root is valid and then, on request, the classroom services,
 * which need its port; the first step that fails leaves its reason in m_error and skips the rest.
 */
#include "kcbenchservices.h"

#include <QDir>

bool KcBenchServices::start(bool withClassroomServices)
{
    m_ready = false;
    if (!roots.isValid()) {
        m_error = QStringLiteral("no temporary folder");
    } else if (!broker.start()) {
        m_error = broker.errorString();
    } else if (!withClassroomServices) {
        m_ready = true;
    } else {
        services.setExtraArguments({"--mqtt-port", QString::number(broker.port())});
        services.setLogFile(QDir(roots.path()).filePath("classroom-services.log"));
        m_ready = services.start();
        if (!m_ready)
            m_error = services.errorString();
    }
    return m_ready;
}
