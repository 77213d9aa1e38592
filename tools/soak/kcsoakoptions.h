#pragma once

#include <QString>
#include <QStringList>

// What a soak run is asked for on its command line:
//   --minutes N          how long the lesson runs under load (default 10)
//   --broker-restarts N  how often the broker is killed and restarted meanwhile (default 10)
//   --folder DIR         where the lesson's files are kept, emptied first when an earlier run's
//                        (default: a temporary folder, removed)
struct KcSoakOptions
{
    int minutes = 0;
    int brokerRestarts = 0;
    QString folder;

    // False with *error on an unknown or unusable argument.
    static bool parse(const QStringList& arguments, KcSoakOptions* options, QString* error);
    static QString usage();
};
