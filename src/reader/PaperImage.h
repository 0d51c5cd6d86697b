#pragma once

#include <QImage>

namespace enarvi {

// A rendered page as it lies on white paper: the engine leaves the background transparent. Works in
// place on an image nobody else holds, and gives an opaque RGB32 image.
QImage onWhitePaper(QImage page);

} // namespace enarvi
