#pragma once

#include "DemoCatalog.h"
#include "DemoPdf.h"
#include "reader/ReaderPanel.h"

#include <QByteArray>

#include <string>

namespace enarvi::test {

// A book of the demo service's catalogue as the service sends it.
inline QByteArray demoBook(const char *id)
{
    static const demo::DemoCatalog catalog(ENARVI_DEMO_CATALOG);
    return QByteArray::fromStdString(demo::renderBookPdf(catalog, *catalog.book(id)));
}

// Opens a demo book in the reader as a granted loan does (loan "loan-<id>", from its first page), with
// saved annotations when given.
inline bool openDemoBook(TReaderPanel &reader, const char *id, const char *title, int pages,
                         const std::string &savedAnnotations = {})
{
    const Json detail = {{"code", "200"}, {"data", {{"id", id}, {"judul", title}, {"halaman_total", pages}}}};
    const Json permission = {{"code", "200"}, {"id_baca", std::string("loan-") + id}, {"page_index", 0}};
    BookOpening opening;
    opening.bytes = demoBook(id);
    if (!savedAnnotations.empty()) {
        opening.saved.state = SavedAnnotations::State::Fetched;
        opening.saved.bytes = QByteArray::fromStdString(savedAnnotations);
    }
    return reader.openGrantedBook(detail, permission, opening);
}

} // namespace enarvi::test
