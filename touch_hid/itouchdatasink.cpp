/*
 * Holds the out-of-line destructor through which a sink can be deleted.
 */
#include "itouchdatasink.h"

ITouchDataSink::~ITouchDataSink() = default;
