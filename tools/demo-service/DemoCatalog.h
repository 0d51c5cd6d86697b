#pragma once

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace enarvi::demo {

using Json = nlohmann::ordered_json;

// The sample catalogue, read from the data files of a catalogue folder, and the text of every book page.
class DemoCatalog
{
public:
    explicit DemoCatalog(const std::string &folder);

    [[nodiscard]] const Json &settings() const { return m_settings; }
    [[nodiscard]] const Json &books() const { return m_books; }
    [[nodiscard]] const Json &departments() const { return m_departments; }
    [[nodiscard]] const Json &sections() const { return m_sections; }
    [[nodiscard]] const Json &banners() const { return m_banners; }
    [[nodiscard]] const Json &accounts() const { return m_accounts; }
    [[nodiscard]] const Json &regions() const { return m_regions; }

    [[nodiscard]] const Json *book(const std::string &id) const;
    [[nodiscard]] const Json *bookByFile(const std::string &fileName) const;
    [[nodiscard]] const Json *bookByCover(const std::string &fileName) const;

    // The text printed on a page (zero-based index) and the label in its footer.
    [[nodiscard]] std::string pageText(const Json &book, int index) const;
    [[nodiscard]] static std::string pageLabel(const Json &book, int index);
    [[nodiscard]] static int pageCount(const Json &book);

private:
    Json m_settings;
    Json m_books;
    Json m_departments;
    Json m_sections;
    Json m_banners;
    Json m_accounts;
    Json m_regions;
    std::map<std::string, size_t> m_bookIndex;
};

// Lower-case Roman numerals for front-matter page labels.
std::string romanNumeral(int value);

} // namespace enarvi::demo
