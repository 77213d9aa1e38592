#pragma once

#include "kcscenariomain_global.h"

#include <QString>

// Ends programs of this classroom by image name: only the processes of this user that run with
// this classroom's runtime root, so that quitting one classroom never closes another's.
namespace KcClassroomPrograms {

// Ends every such process forcibly and waits, briefly, until each has gone. Returns how many
// were ended.
KCSCENARIOMAIN_EXPORT int end(const QString& imageName);

} // namespace KcClassroomPrograms
