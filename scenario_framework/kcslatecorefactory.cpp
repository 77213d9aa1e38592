/*
 * Creates the user-action controller and returns it through its interface, hiding the concrete
 * class.
 */
#include "kcslatecorefactory.h"

#include "kcframeuseractioncontroller.h"

IKcFrameUserActionsController* KcSlatecoreFactory::getFrameUserActionController(
    IKcUserActionManager* sink, QObject* parent)
{
    return new KcFrameUserActionController(sink, parent);
}
