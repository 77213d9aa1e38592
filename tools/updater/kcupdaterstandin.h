#pragma once

#include <QString>
#include <QStringList>

// What the updater stand-in does with one start: appends one JSON line
// {"pid", "arguments"} to its record file, and reads how long it should stay running.
class KcUpdaterStandIn
{
public:
    // The record file: in the folder KC_UPDATER_RECORD_DIR names, else beside the program.
    static QString recordFile();

    // Appends the start's line; false (with a log line) when the file cannot be written.
    static bool record(const QStringList& arguments);

    // The value of "--stay-ms N" among the arguments; 0 when absent or not a number >= 0.
    static int stayMs(const QStringList& arguments);
};
