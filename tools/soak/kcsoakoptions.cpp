/*
 * Reads the command line in one pass, from defaults to the values given, and stops at the first
 * argument it cannot use, with a message in *error. An option given twice keeps its last value.
 */
#include "kcsoakoptions.h"

#include "kcsoakconstants.h"

namespace {

constexpr int MaxMinutes = 24 * 60;
constexpr int MaxRestarts = 1000;

// Enters with *index on the option and leaves it on the number, so that the caller's loop steps on
// to the next option. *value is written only on success.
bool readCount(const QStringList& arguments, int* index, int minimum, int maximum, int* value, QString* error)
{
    const QString name = arguments.at(*index);
    if (*index + 1 >= arguments.size()) {
        *error = name + QStringLiteral(" needs a number");
        return false;
    }
    bool ok = false;
    const int number = arguments.at(++*index).toInt(&ok);
    if (!ok || number < minimum || number > maximum) {
        *error = QStringLiteral("%1 must be a whole number from %2 to %3").arg(name).arg(minimum).arg(maximum);
        return false;
    }
    *value = number;
    return true;
}

} // namespace

bool KcSoakOptions::parse(const QStringList& arguments, KcSoakOptions* options, QString* error)
{
    options->minutes = KcSoak::DefaultMinutes;
    options->brokerRestarts = KcSoak::DefaultBrokerRestarts;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (argument == QLatin1String("--minutes")) {
            if (!readCount(arguments, &i, 1, MaxMinutes, &options->minutes, error))
                return false;
        } else if (argument == QLatin1String("--broker-restarts")) {
            // Zero is allowed here, for a run without broker restarts, while --minutes needs at
            // least 1.
            if (!readCount(arguments, &i, 0, MaxRestarts, &options->brokerRestarts, error))
                return false;
        } else if (argument == QLatin1String("--folder") && i + 1 < arguments.size()) {
            // A --folder with nothing after it does not get here and is reported as an unknown
            // argument.
            options->folder = arguments.at(++i);
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(argument.left(100));
            return false;
        }
    }
    return true;
}

QString KcSoakOptions::usage()
{
    return QStringLiteral("usage: kcsoak [--minutes N] [--broker-restarts N] [--folder DIR]");
}
