/*
 * Runs the sibling search anew on each call; nothing is cached.
 */
#include "kcupdaterprocess.h"

#include "kcsiblingprocess.h"

#include <QString>

namespace KcUpdaterProcess {

bool isRunning()
{
    return KcSiblingProcess::find(QString::fromLatin1(ImageName)) != 0;
}

} // namespace KcUpdaterProcess
