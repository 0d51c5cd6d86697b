// One home section, one category and one sub-category: a grid of all their books under a breadcrumb.
#include "Browser.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"

namespace enarvi {
namespace {

// One breadcrumb link: `text` is shown and `call` becomes its onClick script. Both are written
// into the page without escaping, so they hold fixed literals like those below.
struct Crumb
{
    const char *text;
    const char *call;
};

// Holds what sets one listing page apart: the file written in the data folder, the links ahead of
// the active crumb, and the app function each book card calls with its book id.
struct Listing
{
    QString fileName;
    std::vector<Crumb> crumbs;
    const char *detailFunction;
};

// Writes the whole page in memory, saves it, then loads it. If saving throws, showPage is skipped
// and the error goes up to the caller's runWriter.
void writeListing(const TOrveloLib &lib, Browser &Chr, const Listing &listing, const Json &reply, const QString &title)
{
    PageFile page(pagePath(lib, listing.fileName));
    parts::documentStart(page, QStringLiteral("Index"), true);
    page << QLatin1String("<style>") << QLatin1String(".section-wrapper { margin-top: 20px; }")
         << QLatin1String("#btnMore { margin-bottom: 30px; }") << QLatin1String("</style>") << QLatin1String("</head>")
         << QLatin1String("<body>") << QLatin1String("<div id=\"overlay\"></div>")
         << QLatin1String("<div class=\"section-wrapper\">") << QLatin1String("<div class=\"container\">")
         << QLatin1String("<div id=\"myBooks\">") << QLatin1String("<div class=\"row\">")
         << QLatin1String("<ol class=\"breadcrumb\">");
    for (const Crumb &crumb : listing.crumbs) {
        page << QStringLiteral("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"%1\">%2</a></li>")
                    .arg(QLatin1String(crumb.call), QLatin1String(crumb.text));
    }
    // Sanitized once and used twice, as the active crumb and as the heading.
    const QString shownTitle = sanitizeMarkup(title);
    page
        << QStringLiteral("<li class=\"breadcrumb-item active\">%1</li>").arg(shownTitle) << QLatin1String("</ol>")
        << QLatin1String("</div>") << QLatin1String("<div class=\"row\">")
        << QStringLiteral("<div class=\"title-section-wrap\"><h2 class=\"title-section\">%1</h2></div>").arg(shownTitle)
        << QLatin1String("</div>") << QLatin1String("<div class=\"row small-gutters multiple-items\">");
    // A reply with no "data" array yields an empty array, so the grid is simply empty.
    for (const Json &book : arrayMember(reply, "data")) {
        // With false, the title and author keep their allowed formatting through sanitizeMarkup
        // instead of being escaped.
        page << parts::bookCard(lib, book, listing.detailFunction, false);
    }
    page << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");
    parts::scriptsOfBookPages(page, false);
    page << QLatin1String("<script>");
    parts::listingScript(page);
    page << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
    // The browser reads the page from disk, so it must be saved before it is shown.
    page.save();
    showPage(lib, Chr, listing.fileName);
}

} // namespace

void renderHomeDetailHtmlFile(const TOrveloLib &lib, Browser &Chr, const QString &Judul)
{
    runWriter(QStringLiteral("Error Exception #1006 "), [&] {
        writeListing(lib, Chr, {QStringLiteral("index_detail.html"), {{"Home", "app.back()"}}, "detailFromSection"},
                     lib.HomeDetailJson(), Judul);
    });
}

// Category and sub-category listings share the detail function and the app.backKategori() crumb;
// they differ only in file, label and reply.
void renderCategoryContent(const TOrveloLib &lib, Browser &Chr, const QString &Nama)
{
    runWriter(QStringLiteral("Error Exception #1465 "), [&] {
        writeListing(lib, Chr,
                     {QStringLiteral("category_detail.html"),
                      {{"Home", "app.back()"}, {"Kategori", "app.backKategori()"}},
                      "detailFromCategory"},
                     lib.CategoryContentJson(), Nama);
    });
}

void renderSubCategoryContent(const TOrveloLib &lib, Browser &Chr, const QString &Nama)
{
    runWriter(QStringLiteral("Error Exception #1606 : "), [&] {
        writeListing(lib, Chr,
                     {QStringLiteral("subCategoryDetail.html"),
                      {{"Home", "app.back()"}, {"Sub Kategori", "app.backKategori()"}},
                      "detailFromCategory"},
                     lib.SubCategoryContentJson(), Nama);
    });
}

} // namespace enarvi
