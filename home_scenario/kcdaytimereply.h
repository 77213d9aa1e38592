#pragma once

#include "kcscenariomain_global.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTime>

// Reading a Daytime reply and turning its time of day into the clock's new time.
namespace KcDaytimeReply {

// The first non-empty line of what arrived, once it is complete: a line end seen, or the server
// closed (closed true). Null while more is to come.
KCSCENARIOMAIN_EXPORT QByteArray firstLine(const QByteArray& received, bool closed);

// The time field of a reply line split at ":" (empty parts kept); empty without a third field.
KCSCENARIOMAIN_EXPORT QStringList timeFields(const QByteArray& line);

// Hour 0-23, minute and second 0-59 as three decimal fields; an invalid time otherwise.
KCSCENARIOMAIN_EXPORT QTime timeOfDay(const QStringList& fields);

// The UTC moment with that time of day on the day (yesterday, today or tomorrow of now) that
// lies nearest to now, with now's milliseconds: a reply just past midnight read at 23:59:59
// belongs to tomorrow.
KCSCENARIOMAIN_EXPORT QDateTime nearestMoment(const QDateTime& nowUtc, const QTime& time);

} // namespace KcDaytimeReply
