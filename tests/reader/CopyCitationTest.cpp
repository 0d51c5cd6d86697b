// Page labels, the citation and the copy-text document's rule against duplicates.
#include "reader/CopyCitation.h"

#include "reader/DetailBook.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// With no Roman pages the label is the index in decimal. With 5 Roman pages, indexes 0 to 4 take
// the Roman numeral of the index itself, so index 0 gives an empty label. Counting then restarts
// in decimal from the first page after them: index 7 with 5 Roman pages gives 7 − 5 = 2.
TEST(CopyCitation, romanNumeralsAndPageLabels)
{
    // Zero converts to an empty string. The rows cover each subtractive pair (4, 9, 40, 90, 400)
    // and 3999, the largest value that standard numerals write.
    const std::pair<int, const char *> numerals[] = {{0, ""},         {1, "I"},           {4, "IV"},  {9, "IX"},
                                                     {14, "XIV"},     {40, "XL"},         {90, "XC"}, {400, "CD"},
                                                     {1990, "MCMXC"}, {3999, "MMMCMXCIX"}};
    for (const auto &[value, roman] : numerals) {
        EXPECT_EQ(IntToRoman(value), QLatin1String(roman)) << value;
    }
    const struct
    {
        int index;
        int romanPages;
        const char *label;
    } labels[] = {{0, 0, "0"},   {1, 0, "1"},  {0, 5, ""},  {1, 5, "I"}, {2, 5, "II"},
                  {3, 5, "III"}, {4, 5, "IV"}, {5, 5, "0"}, {7, 5, "2"}};
    for (const auto &label : labels) {
        EXPECT_EQ(pageLabel(label.index, label.romanPages), QLatin1String(label.label))
            << label.index << " with " << label.romanPages;
    }
}

// The six fields are joined with CRLF and nothing follows the last one. Non-ASCII letters and the
// em dash pass through unchanged.
TEST(CopyCitation, citationIsSixLinesWithoutATrailingBreak)
{
    TDetailBook book;
    book.judul = QStringLiteral("Resep Masakan Nénék");
    book.penulis = QStringLiteral("I. Soewitomo");
    book.penerbit = QStringLiteral("Republika");
    book.tahun_terbit = QStringLiteral("2003");
    EXPECT_EQ(citationText(book, QStringLiteral("IV"), QStringLiteral("rendang — lezat")),
              QStringLiteral("Judul : Resep Masakan Nénék\r\nPenulis : I. Soewitomo\r\nPenerbit : Republika\r\n"
                             "Tahun Terbit : 2003\r\nHalaman : IV\r\nFrase : rendang — lezat"));
}

TEST(CopyCitation, aPassageIsRecordedOncePerPage)
{
    // recordCopy appends page and text objects to the data array and returns true only when it
    // appends one.
    Json document = Json::parse(R"({"id_konten":"1005","data":[]})");
    EXPECT_TRUE(recordCopy(document, QStringLiteral("3"), QStringLiteral("Nénék")));
    // The same page and text again is refused and nothing is added.
    EXPECT_FALSE(recordCopy(document, QStringLiteral("3"), QStringLiteral("Nénék")));
    EXPECT_TRUE(recordCopy(document, QStringLiteral("4"), QStringLiteral("Nénék")));
    // The text comparison is case-sensitive, so a different case counts as a new passage.
    EXPECT_TRUE(recordCopy(document, QStringLiteral("3"), QStringLiteral("nénék"))) << "the comparison keeps case";
    // An empty text is a valid entry, and it is also refused once it has been recorded.
    EXPECT_TRUE(recordCopy(document, QStringLiteral("3"), QString()));
    EXPECT_FALSE(recordCopy(document, QStringLiteral("3"), QString()));
    // Entries keep their insertion order and each object lists page before text. The two refused
    // calls left no trace.
    EXPECT_EQ(document.dump(), R"({"id_konten":"1005","data":[{"page":"3","text":"Nénék"},{"page":"4","text":"Nénék"},)"
                               R"({"page":"3","text":"nénék"},{"page":"3","text":""}]})");
}

} // namespace
} // namespace enarvi
