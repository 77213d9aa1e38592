#pragma once

#include "kcclassroomservices.h"
#include "kcmosquitto.h"
#include "kctestroots.h"

#include <QString>

// The services a benchmark runs against: mosquitto and, on request, classroom-services talking
// to it, both on free loopback ports under a temporary root.
class KcBenchServices
{
public:
    // Starts the broker and, when withClassroomServices, the services; false with error() set.
    bool start(bool withClassroomServices);

    bool ready() const { return m_ready; }
    const QString& error() const { return m_error; }

    KcTestRoots roots;
    KcMosquitto broker;
    KcClassroomServices services;

private:
    bool m_ready = false;
    QString m_error;
};
