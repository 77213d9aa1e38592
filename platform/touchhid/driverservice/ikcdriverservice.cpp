/*
 * Holds the out-of-line definition of the driver service interface's virtual destructor.
 */
#include "ikcdriverservice.h"

IKcDriverService::~IKcDriverService() = default;
