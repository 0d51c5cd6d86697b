/*
 * Loads the sample catalogue from seven JSON files in one folder and builds an id index over the
 * books. Page text is never stored; it is generated on request. Each page's words come from a
 * generator seeded from the book id and the page index, so a given page of a given record always
 * reads the same. The first pages can be front matter with Roman-numbered labels; the pages after
 * them get chapter headings and Arabic numbers. Keywords from the book record are appended so that
 * text search finds them.
 */
#include "DemoCatalog.h"

#include <fstream>
#include <stdexcept>

namespace enarvi::demo {
namespace {

// Any missing file makes the constructor throw. A file that exists but does not parse also throws,
// through Json::parse.
Json readJson(const std::string &path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("catalogue file " + path + " is missing");
    }
    return Json::parse(file);
}

// A small deterministic generator, so a page reads the same at every start.
struct Words
{
    std::uint64_t state;

    // Each call adds a fixed increment to the state and scrambles a copy of it with xor-shifts and
    // multiplies. The sequence depends only on the starting state.
    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces a draw to 0..n-1 with a modulo. n must be above zero; every caller here passes a
    // non-empty array size or a positive constant.
    size_t below(size_t n) { return size_t(next() % n); }
};

const char *const kVocabulary[] = {
    "perpustakaan", "buku",     "membaca",   "desa",    "sungai",    "hutan",   "petani",      "nelayan",    "sekolah",
    "guru",         "anak",     "ibu",       "ayah",    "pagi",      "malam",   "hujan",       "matahari",   "laut",
    "gunung",       "pasar",    "jalan",     "rumah",   "cerita",    "sejarah", "pengetahuan", "masyarakat", "budaya",
    "bahasa",       "tanah",    "air",       "padi",    "kebun",     "perahu",  "angin",       "bintang",    "bulan",
    "keluarga",     "teman",    "kota",      "kampung", "pelajaran", "halaman", "kalimat",     "kata",       "makna",
    "waktu",        "tahun",    "musim",     "panen",   "ladang",    "sawah",   "pohon",       "bunga",      "burung",
    "ikan",         "jembatan", "pelabuhan", "kapal",   "surat",     "kabar",   "lagu",        "tari",       "pesta",
    "adat",         "tradisi",  "ilmu",      "alam",    "bumi",      "langit",  "cahaya",      "harapan",    "mimpi",
    "perjalanan",   "pulau",
};
const char *const kVerbs[] = {"melihat",   "menulis",  "membawa",   "mencari",  "menemukan", "menjaga",
                              "membangun", "mengenal", "menyimpan", "mengajar", "menanam",   "mendengar"};
const char *const kFrontMatter[] = {"Kata Pengantar", "Daftar Isi",   "Prakata",     "Ucapan Terima Kasih",
                                    "Daftar Gambar",  "Daftar Tabel", "Pendahuluan", "Petunjuk Penggunaan"};

// Builds one sentence of 6 to 13 words. The third word is always a verb and the others come from
// the vocabulary. The first letter is upper-cased, the words are joined by spaces, and a full stop
// ends the sentence.
std::string sentence(Words &words)
{
    std::string text;
    const size_t length = 6 + words.below(8);
    for (size_t i = 0; i < length; ++i) {
        std::string word =
            i == 2 ? kVerbs[words.below(std::size(kVerbs))] : kVocabulary[words.below(std::size(kVocabulary))];
        if (i == 0) {
            // The first byte goes through unsigned char before toupper, because a negative char
            // value would be outside toupper's range.
            word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
        } else {
            text += ' ';
        }
        text += word;
    }
    return text + '.';
}

} // namespace

// Uses greedy subtraction over the table from largest to smallest, with the subtractive pairs
// listed as their own entries. For example, 14 takes "x", leaving 4, then "iv", giving "xiv". A
// value of zero or below gives an empty string.
std::string romanNumeral(int value)
{
    static const std::pair<int, const char *> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                         {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                         {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string text;
    for (const auto &[amount, letters] : table) {
        while (value >= amount) {
            text += letters;
            value -= amount;
        }
    }
    return text;
}

// Members are initialised in declaration order. Any one of these reads can throw, which aborts
// construction.
DemoCatalog::DemoCatalog(const std::string &folder)
    : m_settings(readJson(folder + "/settings.json"))
    , m_books(readJson(folder + "/books.json"))
    , m_departments(readJson(folder + "/departments.json"))
    , m_sections(readJson(folder + "/sections.json"))
    , m_banners(readJson(folder + "/banners.json"))
    , m_accounts(readJson(folder + "/accounts.json"))
    , m_regions(readJson(folder + "/regions.json"))
{
    // Maps each id_konten to its position in m_books. If two books share an id, the later one
    // wins. A book without a string id_konten throws from at() or get().
    for (size_t i = 0; i < m_books.size(); ++i) {
        m_bookIndex[m_books[i].at("id_konten").get<std::string>()] = i;
    }
}

const Json *DemoCatalog::book(const std::string &id) const
{
    const auto it = m_bookIndex.find(id);
    // The returned pointer points into m_books. Nothing here changes m_books after construction,
    // so the pointer stays valid as long as the catalogue does.
    return it == m_bookIndex.end() ? nullptr : &m_books[it->second];
}

const Json *DemoCatalog::bookByFile(const std::string &fileName) const
{
    // Linear scan in which the first book with that file name wins. Cover lookup below works the
    // same way on the "img" field.
    for (const Json &book : m_books) {
        if (book.value("nama_pc_file", std::string()) == fileName) {
            return &book;
        }
    }
    return nullptr;
}

const Json *DemoCatalog::bookByCover(const std::string &fileName) const
{
    for (const Json &book : m_books) {
        if (book.value("img", std::string()) == fileName) {
            return &book;
        }
    }
    return nullptr;
}

int DemoCatalog::pageCount(const Json &book)
{
    // A book without halaman_total counts as a single page.
    return book.value("halaman_total", 1);
}

std::string DemoCatalog::pageLabel(const Json &book, int index)
{
    const int roman = book.value("halaman_romawi", 0);
    // Example with halaman_romawi = 4: indexes 0 to 3 are labelled "i" to "iv", and index 4 is
    // labelled "1".
    return index < roman ? romanNumeral(index + 1) : std::to_string(index - roman + 1);
}

std::string DemoCatalog::pageText(const Json &book, int index) const
{
    const int roman = book.value("halaman_romawi", 0);
    // Seeds from the numeric id times 100003 plus the page index, so each page of each book starts
    // from its own state. std::stoull throws if the id is not a number.
    Words words{std::stoull(book.at("id_konten").get<std::string>()) * 100003ULL + std::uint64_t(index)};
    std::string text;
    if (index < roman) {
        // Front-matter pages take a title from the list, cycling by index once past its eight
        // entries.
        text = std::string(kFrontMatter[size_t(index) % std::size(kFrontMatter)]) + "\n";
    } else if ((index - roman) % 10 == 0) {
        // A chapter heading opens every tenth page after the front matter. With 4 Roman pages,
        // indexes 4, 14 and 24 start "Bab 1", "Bab 2" and "Bab 3".
        text = "Bab " + std::to_string((index - roman) / 10 + 1) + "\n";
    }
    // Two or three paragraphs of three to five sentences each, every paragraph ending with a
    // newline.
    const size_t paragraphs = 2 + words.below(2);
    for (size_t p = 0; p < paragraphs; ++p) {
        const size_t sentences = 3 + words.below(3);
        for (size_t s = 0; s < sentences; ++s) {
            text += (s ? " " : "") + sentence(words);
        }
        text += '\n';
    }
    // Words placed on purpose, for searching: keyed by the page number counted from the first sheet.
    if (const auto keywords = book.find("keywords"); keywords != book.end()) {
        // The keyword key is the one-based page number as a string, so index 0 looks up "1".
        if (const auto line = keywords->find(std::to_string(index + 1)); line != keywords->end()) {
            text += line->get<std::string>() + '\n';
        }
    }
    return text;
}

} // namespace enarvi::demo
