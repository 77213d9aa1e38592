/*
 * Keeps the driver interface's virtual destructor out of line, anchoring its virtual table here.
 */
#include "ikcfilterdriver.h"

IKcFilterDriver::~IKcFilterDriver() = default;
