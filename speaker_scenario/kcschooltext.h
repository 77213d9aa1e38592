#pragma once

#include "kcscenariospeaker_global.h"

#include <QJsonObject>
#include <QString>

// The school line of a classroom's video: "school - classroom", or the school alone.
class KCSCENARIOSPEAKER_EXPORT KcSchoolText
{
public:
    static QString compose(const QJsonObject& userInfo);
    // The composed text elided at the right to width pixels of the application's default font,
    // or the unknown-school text when there is none.
    static QString shown(const QJsonObject& userInfo, int width);
};
