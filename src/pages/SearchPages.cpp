// Results of a title, author, publisher or ISBN search, and of a sentence search, ten to a page.
#include "Browser.h"
#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <algorithm>
#include <cmath>

namespace enarvi {
namespace {

// Up to this many pages every page has its link, as the service's pages always had; beyond it, the first,
// the last and a window around the current one, so no count (a sentence search over a large library can
// pass a million pages) can make links without end.
constexpr long long kEveryPageLinkedUpTo = 100;
// With more than 100 pages the links are page 1, the pages from five below to five above the
// current one, and the last page; at page 50 of 1000 that is 1, a gap, 45 to 55, a gap, 1000.
constexpr long long kWindowAround = 5;

// The count as the reply gives it, shown as it stands ("25.0" stays "25.0"). Absent, it is no count; null,
// it is the reply's fault (ReplyError), as any null member printed.
QString totalRowsText(const TOrveloLib &lib)
{
    return replyText(lib.SearchContentJson(), "total_rows");
}

// Ten results to a page; page links only when the count is a number.
long long resultPages(const QString &total)
{
    // Gives 0 for empty, non-numeric, zero or negative text, and the negated comparison also turns
    // away a NaN, so such a count shows no page links at all.
    bool isNumber = false;
    const double value = total.toDouble(&isNumber);
    if (!isNumber || !(value > 0)) {
        return 0;
    }
    // Beyond what a whole number of pages can hold, the count is as good as endless.
    constexpr double kMostPages = 1e15;
    // "25" gives ceil(2.5) = 3 pages and "30" exactly 3; any count above 1e16 is capped at 1e15
    // pages, which keeps the cast to long long in range.
    return static_cast<long long>(std::min(std::ceil(value / 10.0), kMostPages));
}

// The links are written as a Bootstrap pagination row; each link calls app.searchResult again with
// the same keyword and field, so moving between pages repeats the search.
void pagination(PageFile &page, const QString &total, int current, const QString &keyword, const QString &field)
{
    const long long pages = resultPages(total);
    page << QLatin1String("<div class=\"row\">") << QLatin1String("<div class=\"text-center\">")
         << QLatin1String("<ul class=\"pagination\">");
    const auto link = [&](long long n) {
        // If `current` lies outside 1..pages, no link is marked active, and in the windowed case
        // the middle loop may write nothing.
        if (n == current) {
            page << QStringLiteral("<li class=\"active\"><a href=\"#\">%1</a></li>").arg(n);
        } else {
            // The keyword and field go in through jsStringArgument as quoted JavaScript strings;
            // the page number goes in bare.
            const QString call = QStringLiteral("app.searchResult('%1','%2',%3)")
                                     .arg(jsStringArgument(keyword), jsStringArgument(field), QString::number(n));
            page << QStringLiteral("<li><a href=\"javascript:void(0);\" onClick=\"%1\">%2</a></li>")
                        .arg(call, QString::number(n));
        }
    };
    const auto gap = [&page] { page << QLatin1String("<li class=\"disabled\"><span>&hellip;</span></li>"); };
    // With 0 pages the loop writes nothing and an empty list is left on the page.
    if (pages <= kEveryPageLinkedUpTo) {
        for (long long n = 1; n <= pages; ++n) {
            link(n);
        }
    } else {
        // The window starts no lower than 2 and ends no higher than pages - 1, so the first and
        // last page are never linked twice; at page 3 of 1000 it runs 2 to 8 with no leading gap.
        const long long from = std::max(2LL, current - kWindowAround);
        const long long to = std::min(pages - 1, current + kWindowAround);
        link(1);
        if (from > 2) {
            gap();
        }
        for (long long n = from; n <= to; ++n) {
            link(n);
        }
        // At page 998 of 1000 the window ends at 999, so no trailing gap is written before the
        // link to 1000.
        if (to < pages - 1) {
            gap();
        }
        link(pages);
    }
    page << QLatin1String("</ul>") << QLatin1String("</div>") << QLatin1String("</div>");
}

// Writes everything from the document start through the opening body tag and overlay; the caller
// writes the body and closes the document. Only the title search asks for the 85px section margin.
void searchHead(PageFile &page, const TOrveloLib &lib, bool sectionMargin)
{
    parts::documentStart(page, QStringLiteral("Index"), true);
    page << QLatin1String("<style>");
    if (sectionMargin) {
        page << QLatin1String(".section-wrapper { margin-top: 85px; }");
    }
    parts::themeStyle(page, librarySettings(lib));
    parts::listStyleRules(page);
    page << QLatin1String("</style>") << QLatin1String("</head>") << QLatin1String("<body>")
         << QLatin1String("<div id=\"overlay\"></div>");
}

} // namespace

void renderSearchResult(const TOrveloLib &lib, Browser &Chr, int Page, const QString &Keyword, const QString &Field)
{
    runWriter(QStringLiteral("Error Exception #3216 : "), [&] {
        // The count is read once and used both in the breadcrumb and for the page links.
        const QString total = totalRowsText(lib);
        // An absurd count is the reply's error, found before anything is written.
        (void)resultPages(total);
        PageFile page(pagePath(lib, QStringLiteral("search_result.html")));
        searchHead(page, lib, true);
        // Only the variant and keyword are set; the shown concept stays "Semua" and
        // logoutWithSemicolon stays false.
        parts::pageHeader(page, lib, {.variant = parts::HeaderVariant::ChartAndSearch, .keyword = Keyword});
        page << QLatin1String("<div class=\"section-wrapper\">") << QLatin1String("<div class=\"container\">")
             << QLatin1String("<div id=\"myBooks\">") << QLatin1String("<div class=\"row\">")
             << QLatin1String("<ol class=\"breadcrumb\">")
             << QLatin1String("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"app.back()\">Home</a></li>")
             << QStringLiteral("<li class=\"breadcrumb-item active\">Hasil Pencarian : %1 ( Found : %2 Records )</li>")
                    .arg(sanitizeMarkup(Keyword), htmlEscape(total))
             << QLatin1String("</ol>") << QLatin1String("</div>")
             << QLatin1String("<div class=\"row small-gutters multiple-items\" id=\"contents\">");
        // Each result becomes a grid card with text escaping on, whose click opens the detail page
        // through app.detailFromSearch.
        for (const Json &book : arrayMember(lib.SearchContentJson(), "data")) {
            page << parts::bookCard(lib, book, "detailFromSearch", true);
        }
        page << QLatin1String("</div>");
        pagination(page, total, Page, Keyword, Field);
        page << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");
        // The title search leaves out the main script; the sentence search passes true for it.
        parts::scriptsOfBookPages(page, false);
        page << QLatin1String("<script>");
        parts::listingScript(page);
        parts::searchFormHandler(page);
        page << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
        // The file is saved before showPage is handed its name.
        page.save();
        showPage(lib, Chr, QStringLiteral("search_result.html"));
    });
}

// Each match is written as a list row with cover, title, page and excerpt, rather than as a grid
// card.
void renderSearchKalimatResult(const TOrveloLib &lib, Browser &Chr, int page, const QString &keyword)
{
    runWriter(QStringLiteral("Error Exception #3391 : "), [&] {
        const QString total = totalRowsText(lib);
        // An absurd count is the reply's error, found before anything is written.
        (void)resultPages(total);
        PageFile file(pagePath(lib, QStringLiteral("search_kalimat_result.html")));
        searchHead(file, lib, false);
        parts::pageHeader(file, lib,
                          {.variant = parts::HeaderVariant::ChartAndSearch,
                           .keyword = keyword,
                           .shownConcept = QStringLiteral("Kalimat")});
        file << QLatin1String("<div class=\"section-wrapper\">") << QLatin1String("<div class=\"container\">")
             << QLatin1String("<div class=\"row\">") << QLatin1String("<ol class=\"breadcrumb\">")
             << QLatin1String("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"app.back()\">Home</a></li>")
             << QStringLiteral(
                    "<li class=\"breadcrumb-item active\">Hasil Pencarian Kalimat : %1 ( Found %2 Records)</li>")
                    .arg(sanitizeMarkup(keyword), htmlEscape(total))
             << QLatin1String("</ol>") << QLatin1String("</div>") << QLatin1String("<div class=\"row\">")
             << QLatin1String("<div id=\"listChart\" class=\"col-sm-10 col-sm-offset-1 list-chart\">");
        for (const Json &match : arrayMember(lib.SearchContentJson(), "data")) {
            // The same id opens the detail page and, together with hal_idx, the reader through
            // app.bacaKalimat.
            const QString id = parts::text(match, "id");
            // Cover URL and title are escaped, while halaman and hal_txt go through sanitizeMarkup
            // instead, so markup in them is kept as far as sanitizeMarkup allows.
            file << QStringLiteral(
                        "<div class=\"row list-chart-row\"><div class=\"col-sm-2\"><img src=\"img/loading.jpg\" "
                        "data-src=\"%1\" alt=\"book\" class=\"img-responsive lazyload\"></div>"
                        "<div class=\"col-sm-8 middle-section\"><div class=\"describe-wrap\">"
                        "<h3 class=\"title-books\"><a href=\"javascript:void(0);\" onClick=\"%2\">%3</a></h3>"
                        "<h4 class=\"author\">Halaman : %4</h4><h4 class=\"author\">Isi Buku : </h4>"
                        "<span class=\"more\">%5</span></div></div>"
                        "<div class=\"col-sm-2\"><button type=\"button\" class=\"btn btn-primary btn-block\" "
                        "onClick=\"%6\">BACA</button></div></div>")
                        .arg(htmlEscape(parts::coverUrl(lib, match)), parts::appCall("detailFromSearch", {id}),
                             htmlEscape(parts::text(match, "judul")), sanitizeMarkup(parts::text(match, "halaman")),
                             sanitizeMarkup(parts::text(match, "hal_txt")),
                             parts::appCall("bacaKalimat", {id, parts::text(match, "hal_idx")}));
        }
        file << QLatin1String("</div>") << QLatin1String("</div>");
        // The field is always "Kalimat" here, so every page link repeats a sentence search.
        pagination(file, total, page, keyword, QStringLiteral("Kalimat"));
        file << QLatin1String("</div>") << QLatin1String("</div>");
        parts::scriptsOfBookPages(file, true);
        // The document-ready handler written here is empty.
        file << QLatin1String("<script>") << QLatin1String("$(document).ready(function () {") << QLatin1String("});");
        parts::searchFormHandler(file);
        file << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
        file.save();
        showPage(lib, Chr, QStringLiteral("search_kalimat_result.html"));
    });
}

} // namespace enarvi
