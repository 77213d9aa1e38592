#pragma once

#include "kcscaleresult.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class QProcess;

// One step of the load: a fresh authenticated mosquitto (the shipped configuration) and
// classroom-services, the course groups spread over worker processes, the load for the set time,
// then the workers' reports merged with the broker's and the back end's CPU.
class KcScaleStep
{
public:
    struct Options
    {
        int groups = 4;
        int processes = 2;
        int loadMs = 20000;
        int drainMs = 5000;
        double eventsPerSecond = 1.0;
        double strokesPerSecond = 20.0;
    };

    explicit KcScaleStep(const Options& options);
    KcScaleResult run();

private:
    // Waits until every worker printed a line starting with word; their JSON (for "report").
    bool awaitLines(const QList<QProcess*>& workers, const char* word, int timeoutMs, QList<QJsonObject>* reports);

    const Options m_options;
    KcScaleResult m_result;
    QHash<QProcess*, QString> m_lastProgress;
};
