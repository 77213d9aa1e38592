/*
 * Builds a picture of a requested size by cutting the source into a three by three grid and
 * painting each cell into its matching target cell.
 */
#include "kcnineslice.h"

#include "kcmessageconstants.h"

#include <QPainter>

using namespace KcMessageConstants;

namespace KcNineSlice {

QImage compose(const QImage& picture, const QSize& size)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (picture.isNull() || size.isEmpty())
        return result;
    const int w = picture.width();
    const int h = picture.height();
    const int W = size.width();
    const int H = size.height();
    const int sourceX[] = {0, kSliceFirst, kSliceLast, w};
    const int sourceY[] = {0, kSliceFirst, kSliceLast, h};
    // The last column keeps its source width: if w is 40, kSliceLast 30 and W 100, it starts at
    // 100 - 40 + 30 = 90 and is 10 wide. A target too narrow for a middle cell gives an invalid
    // rectangle, which is skipped below.
    const int targetX[] = {0, kSliceFirst, W - w + kSliceLast, W};
    const int targetY[] = {0, kSliceFirst, H - h + kSliceLast, H};
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect source(QPoint(sourceX[column], sourceY[row]), QPoint(sourceX[column + 1] - 1, sourceY[row + 1] - 1));
            const QRect target(QPoint(targetX[column], targetY[row]), QPoint(targetX[column + 1] - 1, targetY[row + 1] - 1));
            if (source.isValid() && target.isValid())
                painter.drawImage(target, picture, source);
        }
    }
    return result;
}

} // namespace KcNineSlice
