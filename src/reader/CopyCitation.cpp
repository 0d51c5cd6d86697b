/*
 * Turns a zero-based page index into its printed label, builds the citation text that goes with a
 * copied passage, and records copied passages in a JSON document. pageLabel relies on IntToRoman
 * for the first romanPages pages. citationText takes that label together with a TDetailBook's
 * title, author, publisher and year. recordCopy keeps the passages in a "data" array of page/text
 * objects and skips exact repeats.
 */
#include "CopyCitation.h"

#include "DetailBook.h"

#include <array>
#include <utility>

namespace enarvi {

QString IntToRoman(int value)
{
    // Greedy from the largest value down, with the subtractive pairs in the table itself: 1990
    // takes M (990 left), CM (90), XC (0), giving MCMXC. A value of zero or below never enters the
    // loop.
    static constexpr std::array<std::pair<int, const char *>, 13> kSymbols{{{1000, "M"},
                                                                            {900, "CM"},
                                                                            {500, "D"},
                                                                            {400, "CD"},
                                                                            {100, "C"},
                                                                            {90, "XC"},
                                                                            {50, "L"},
                                                                            {40, "XL"},
                                                                            {10, "X"},
                                                                            {9, "IX"},
                                                                            {5, "V"},
                                                                            {4, "IV"},
                                                                            {1, "I"}}};
    QString roman;
    for (const auto &[amount, symbol] : kSymbols) {
        while (value >= amount) {
            roman += QLatin1String(symbol);
            value -= amount;
        }
    }
    return roman;
}

QString pageLabel(int pageIndex, int romanPages)
{
    // With romanPages 4, index 2 gives "II" and index 6 gives "2", since decimal counting starts
    // again at the first non-Roman page.
    return pageIndex < romanPages ? IntToRoman(pageIndex) : QString::number(pageIndex - romanPages);
}

QString citationText(const TDetailBook &book, const QString &label, const QString &passage)
{
    // CRLF between the six lines; the last line, the passage, has no line end.
    const QString lineEnd = QStringLiteral("\r\n");
    return QStringLiteral("Judul : ") + book.judul + lineEnd + QStringLiteral("Penulis : ") + book.penulis + lineEnd +
           QStringLiteral("Penerbit : ") + book.penerbit + lineEnd + QStringLiteral("Tahun Terbit : ") +
           book.tahun_terbit + lineEnd + QStringLiteral("Halaman : ") + label + lineEnd + QStringLiteral("Frase : ") +
           passage;
}

// Returns false only for an exact repeat of both the page label and the text.
bool recordCopy(Json &document, const QString &label, const QString &passage)
{
    const std::string page = label.toStdString();
    const std::string text = passage.toStdString();
    // A document that is not an object is replaced whole, and a "data" member that is not an array
    // is reset, so earlier contents of either kind are lost.
    if (!document.is_object()) {
        document = Json::object();
    }
    Json &items = document["data"];
    if (!items.is_array()) {
        items = Json::array();
    }
    for (const Json &item : items) {
        // An entry that is not an object, or that lacks either member, is never counted as a
        // repeat.
        if (item.is_object() && item.value("page", Json()) == page && item.value("text", Json()) == text) {
            return false;
        }
    }
    Json item = Json::object();
    item["page"] = page;
    item["text"] = text;
    // Appended at the end, so entries keep the order in which they were copied.
    items.push_back(std::move(item));
    return true;
}

} // namespace enarvi
