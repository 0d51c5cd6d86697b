#pragma once

#include "DemoCatalog.h"
#include "DemoPdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>

namespace enarvi::test {

// The demo service's book 1005 (20 pages, "kunang-kunang" on pages 3, 7 and 12) open in the engine
// from memory, as the reader opens a book.
struct DemoBookDocument
{
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    DemoBookDocument()
    {
        static const demo::DemoCatalog catalog(ENARVI_DEMO_CATALOG);
        bytes = QByteArray::fromStdString(demo::renderBookPdf(catalog, *catalog.book("1005")));
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

} // namespace enarvi::test
