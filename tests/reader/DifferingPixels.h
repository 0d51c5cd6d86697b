#pragma once

#include <QImage>

namespace enarvi::test {

// Pixels that differ between two images of the same size.
inline int differingPixels(const QImage &one, const QImage &other)
{
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

} // namespace enarvi::test
