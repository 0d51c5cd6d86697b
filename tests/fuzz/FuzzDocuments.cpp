// The annotation and copy-text documents: whatever the service sends, a document read back from its
// own serialisation is the same document, and the tools' reads of it (boxes, hits, copies) never fail.
#include "annotations/AnnotationDocument.h"
#include "reader/CopyCitation.h"
#include "reader/ReaderPanel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace enarvi;
    Json document = Json::parse(data, data + size, nullptr, false);
    if (!document.is_object()) {
        return 0;
    }
    const QString text = documentText(document);
    const std::string bytes = text.toStdString();
    const Json again = Json::parse(bytes, nullptr, false);
    if (again != document || documentText(again) != text) {
        std::abort();
    }

    PageGeometry where;
    where.pagePoints = QSizeF(595, 842);
    where.scale = 1.5;
    where.origin = QPointF(12, -40);
    const auto items = document.find("data");
    if (items != document.end() && items->is_array()) {
        for (const Json &item : *items) {
            (void)deviceBox(item, where);
            (void)numberOf(item, "color");
        }
    }
    for (int page = -1; page < 3; ++page) {
        (void)hitItem(document, page, QPointF(100, 100), where);
    }
    // A copy is recorded once, whatever the document held before.
    const QString passage =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 40)));
    recordCopy(document, QStringLiteral("3"), passage);
    if (recordCopy(document, QStringLiteral("3"), passage)) {
        std::abort();
    }
    return 0;
}
