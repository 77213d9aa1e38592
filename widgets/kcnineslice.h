#pragma once

#include "facet_global.h"

#include <QImage>

// Nine-slice composition of a shadow picture: the corner cells keep their size, the edge cells
// stretch along their edge and the middle cell fills the rest.
namespace KcNineSlice {

// The picture composed to size on a transparent background (cells 10 / middle / rest wide and high).
FACET_EXPORT QImage compose(const QImage& picture, const QSize& size);

} // namespace KcNineSlice
