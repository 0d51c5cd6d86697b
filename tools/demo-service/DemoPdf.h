#pragma once

#include "DemoCatalog.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace enarvi::demo {

// Renders a book's pages into a real PDF with extractable text, once per book, and keeps it.
// Needs a GUI application object (fonts); the demo service's main creates one.
class BookFiles
{
public:
    explicit BookFiles(const DemoCatalog &catalog);
    std::shared_ptr<const std::string> pdf(const Json &book);

private:
    const DemoCatalog &m_catalog;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_cache;
};

std::string renderBookPdf(const DemoCatalog &catalog, const Json &book);

} // namespace enarvi::demo
