/*
 * Defines the default constructor here, so that the library holds it.
 */
#include "touchport.h"

TouchPort::TouchPort() = default;
