// One book: its data, synopsis, cover and the read button, under a breadcrumb back to where the member was.
#include "Browser.h"
#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"

namespace enarvi {
namespace {

// One breadcrumb path: the From value it answers to, the middle crumb's text and the app call that
// crumb makes.
struct Origin
{
    const char *from;
    const char *text;
    const char *call;
};

// "home" has no middle crumb, so its breadcrumb is just Home and the book title.
const Origin kOrigins[] = {
    {"home", nullptr, nullptr},
    {"homeSection", "Section", "app.backToSection()"},
    {"category", "Kategori", "app.backToCategory()"},
    {"chart", "History", "app.backToChart()"},
    {"search", "Pencarian", "app.backToSearch()"},
};

} // namespace

// Writes detail.html from the "data" object of the detail reply and shows it. The read button
// colour comes from the library settings.
void renderDetailContent(const TOrveloLib &lib, Browser &Chr, const QString &From)
{
    runWriter(QStringLiteral("Error Exception #2764 : "), [&] {
        const Json &data = objectMember(lib.DetailContentJson(), "data");
        const QString read = cssColour(parts::text(librarySettings(lib), "warna_hover_baca"));
        // Text fields are sanitized, so allowed markup in them survives into the page.
        const auto value = [&data](const char *key) { return sanitizeMarkup(parts::text(data, key)); };

        PageFile page(pagePath(lib, QStringLiteral("detail.html")));
        parts::documentStart(page, QStringLiteral("Detail Buku"), false);
        page << QLatin1String("</head>") << QLatin1String("<style>")
             << QStringLiteral(".btn-baca { background-color: %1; border-color: %1; }").arg(read)
             << QStringLiteral(".btn-baca:hover { opacity: 0.5; background-color: %1; border-color: %1; }").arg(read)
             << parts::keptWhenFocusedOrPressed(QStringLiteral(".btn-baca"),
                                                QStringLiteral("background-color: %1; border-color: %1;").arg(read))
             << QLatin1String("</style>") << QLatin1String("<body>") << QLatin1String("<div id=\"overlay\"></div>")
             << QLatin1String("<div class=\"detail-book-wrapper\">") << QLatin1String("<div class=\"container\">")
             << QLatin1String("<div class=\"row\">") << QLatin1String("<ol class=\"breadcrumb\">");
        // Only the origin whose name equals From writes crumbs. For example, From "chart" gives
        // Home, History (app.backToChart()) and the title. A From matching no entry leaves the
        // breadcrumb list empty.
        for (const Origin &origin : kOrigins) {
            if (From != QLatin1String(origin.from)) {
                continue;
            }
            page << QLatin1String("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"app.back()\">Home</a></li>");
            if (origin.text) {
                page << QStringLiteral("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"%1\">%2</a></li>")
                            .arg(QLatin1String(origin.call), QLatin1String(origin.text));
            }
            page << QStringLiteral("<li class=\"breadcrumb-item active\">%1</li>").arg(value("judul"));
        }
        page << QLatin1String("</ol>") << QLatin1String("</div>") << QLatin1String("<div class=\"row\">")
             << QLatin1String("<div class=\"col-sm-7 col-sm-offset-1\">")
             << QLatin1String("<h2 class=\"mb30\">Detail Buku</h2>")
             << QLatin1String("<table class=\"table table-striped\">");
        // Table rows appear in this fixed order, each label followed by ": " and its value.
        const std::pair<const char *, QString> rows[] = {
            {"Judul", value("judul")},
            {"Tahun Terbit", value("tahun_terbit")},
            {"Penulis", value("penulis")},
            {"Penerbit", value("penerbit")},
            {"ISBN", value("isbn")},
            {"Kategori", value("kategori")},
            // Counts are text, never markup: escaped here as on the cards and chart rows.
            {"Stok", htmlEscape(parts::text(data, "stok")) + QLatin1Char('/') + htmlEscape(parts::text(data, "qty"))},
        };
        for (const auto &[label, shown] : rows) {
            page << QStringLiteral(
                        "<tr><td class=\"col-sm-3\">%1</td><td class=\"col-sm-9\"><span>: </span>%2</td></tr>")
                        .arg(QLatin1String(label), shown);
        }
        // The synopsis is sanitized, and the cover address is escaped into data-src for lazy
        // loading. The read button calls app.baca with the book's id.
        page << QLatin1String("</table>") << QLatin1String("<div class=\"description\">")
             << QLatin1String("<h3>Sinopsis</h3>")
             << QStringLiteral("<div class=\"desc-detail\">%1</div>").arg(value("sinopsis")) << QLatin1String("</div>")
             << QLatin1String("</div>") << QLatin1String("<div class=\"col-sm-3 border-left\">")
             << QLatin1String("<div class=\"image-wrapper\">")
             << QStringLiteral("<img src=\"img/loading.jpg\" data-src=\"%1\" alt=\"book\" "
                               "class=\"img-responsive center-block img-books lazyload\">")
                    .arg(htmlEscape(parts::text(data, "cover_file")))
             << QLatin1String("</div>")
             << QStringLiteral("<button type=\"button\" class=\"btn btn-success btn-block btn-baca\" "
                               "onClick=\"%1\">BACA</button>")
                    .arg(parts::appCall("baca", {parts::text(data, "id")}))
             << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>")
             << QLatin1String("</div>");
        parts::scriptsOfBookPages(page, true);
        page << QLatin1String("</body>") << QLatin1String("</html>");
        // Saved before showPage, so the browser loads this version.
        page.save();
        showPage(lib, Chr, QStringLiteral("detail.html"));
    });
}

} // namespace enarvi
