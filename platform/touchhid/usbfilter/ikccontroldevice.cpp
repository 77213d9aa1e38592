/*
 * Gives the interface's virtual destructor one out-of-line definition, which anchors its virtual
 * table here.
 */
#include "ikccontroldevice.h"

IKcControlDevice::~IKcControlDevice() = default;
