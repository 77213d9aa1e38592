/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "ikcdeviceproperties.h"

IKcDeviceProperties::~IKcDeviceProperties() = default;
