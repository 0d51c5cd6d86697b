/*
 * Writes the home page, index.html. It holds banners, the chart and category tabs, the content
 * sections, a load-more link and, when the settings carry an introduction, an introduction modal.
 * Page 1 writes the whole file. Any other page inserts the new sections before a marker and
 * reloads the browser. introductionCounter is shared by the whole process and starts at 1. The
 * first full write passes that 1 into the ready script, which shows the modal, and then moves the
 * counter to 2. From then on, both later full writes and the line rewrite done on appends keep the
 * modal from opening again.
 */
#include "Browser.h"
#include "HtmlText.h"
#include "IntroductionCounter.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {

// Counter shared by the whole process. It returns a reference so the page writer can move it from
// 1 to 2.
int &introductionCounter()
{
    static int counter = 1;
    return counter;
}

namespace {

// Appended sections go just before this marker, which stays at the end of #myBooks.
const QString kHomeMarker = QStringLiteral("<!--KONTEN-->");

// Each section adds two pieces, its title bar and its row of book cards, and all pieces are joined
// by separator. Two sections joined with "\r\n" give four pieces with three separators between
// them. No sections give an empty string.
QString sectionsMarkup(const TOrveloLib &lib, const Json &sections, const QString &separator)
{
    QStringList pieces;
    for (const Json &section : sections) {
        const QString title = parts::text(section, "judul_section");
        // The heading shows the escaped title; the raw title goes with the section id to
        // app.homeDetail.
        pieces << QStringLiteral(
                      "<div class=\"col-sm-12 section-item\"><div class=\"row\"><div class=\"title-section-wrap\">"
                      "<h2 class=\"title-section\">%1</h2><a href=\"javascript:void(0);\" "
                      "class=\"link-see-all\" onClick=\"%2\">Lihat Semua &raquo;</a></div></div></div>")
                      .arg(htmlEscape(title), parts::appCall("homeDetail", {parts::text(section, "id"), title}));
        QString row = QStringLiteral("<div class=\"row small-gutters multiple-items\">");
        for (const Json &book : arrayMember(section, "rows")) {
            row += parts::bookCard(lib, book, "detail", true);
        }
        pieces << row + QStringLiteral("</div>");
    }
    return pieces.join(separator);
}

void writeFirstHomePage(const TOrveloLib &lib, Browser &Chr)
{
    const Json &settings = librarySettings(lib);
    const QString accent = cssColour(parts::text(settings, "warna_button_login"));
    const QString hover = cssColour(parts::text(settings, "warna_hover_button_login"));

    PageFile page(pagePath(lib, QStringLiteral("index.html")));
    parts::documentStart(page, QStringLiteral("Index"), true);
    page << QLatin1String("<style>");
    parts::themeStyle(page, settings);
    page << QStringLiteral(".btn-more { margin-bottom: 30px; background-color: %1; border-color: %1; }").arg(accent)
         << QStringLiteral(".btn-more:hover { background-color: %1; opacity: 0.5; border-color: %1; }").arg(accent)
         << QStringLiteral(".category-list .nav-tabs>li:hover { background-color: %1; }").arg(hover)
         << parts::keptWhenFocusedOrPressed(QStringLiteral(".btn-more"),
                                            QStringLiteral("background-color: %1; border-color: %1;").arg(accent))
         << QLatin1String("</style>") << QLatin1String("</head>") << QLatin1String("<body>")
         << QLatin1String("<div id=\"overlay\"></div>");
    parts::pageHeader(page, lib, {});
    page << QLatin1String("<div class=\"section-wrapper\">") << QLatin1String("<div class=\"container\">")
         << QLatin1String("<div class=\"row\">") << QLatin1String("<div class=\"col-sm-12\">")
         << QLatin1String("<div class=\"banner\">");
    // Each banner image is loaded lazily from the service address. It gets a click handler only
    // when url_link exists, is not null, is not empty and is not "#".
    for (const Json &banner : arrayMember(lib.BannerJson(), "data")) {
        const QString address = serviceImageUrl(lib, "/prod/img/banner/", parts::text(banner, "img"));
        QString click;
        const auto link = banner.find("url_link");
        if (link != banner.end() && !link->is_null()) {
            const QString url = replyText(banner, "url_link");
            if (!url.isEmpty() && url != QLatin1String("#")) {
                click = QStringLiteral(" onClick=\"%1\"").arg(parts::appCall("openBanner", {url}));
            }
        }
        page << QStringLiteral("<div><img src=\"img/loading-banner.jpg\" data-src=\"%1\" alt=\"banner\" "
                               "class=\"img-responsive lazyload\"%2></div>")
                    .arg(htmlEscape(address), click);
    }
    page << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>")
         << QLatin1String("<div class=\"row\">") << QLatin1String("<div class=\"col-sm-12 category-list\">")
         << QLatin1String("<ul class=\"nav nav-tabs nav-justified\">")
         << QLatin1String("<li onClick=\"app.topChart()\"><a href=\"#\">Banyak Dibaca</a></li>")
         << QLatin1String("<li onClick=\"app.lastRead()\"><a href=\"#\">Terakhir Dibaca</a></li>")
         << QLatin1String("<li onClick=\"app.lastView()\"><a href=\"#\">Terakhir Dilihat</a></li>")
         << QLatin1String("<li onClick=\"app.loadKategori()\"><a href=\"#\">Kategori</a></li>")
         << QLatin1String("</ul>") << QLatin1String("</div>") << QLatin1String("</div>")
         << QLatin1String("<div id=\"myBooks\">");
    const QString sections = sectionsMarkup(lib, arrayMember(lib.HomeContentJson(), "data"), QStringLiteral("\r\n"));
    if (!sections.isEmpty()) {
        page << sections;
    }
    page << kHomeMarker << QLatin1String("</div>") << QLatin1String("<div class=\"row\" id=\"btnMore\">")
         << QLatin1String("<div class=\"col-sm-4 col-sm-offset-4 mt30\">")
         << QLatin1String(
                "<a href=\"javascript:void(0);\" id=\"loadMore\" class=\"btn btn-primary btn-block btn-more\" "
                "onClick=\"app.loadMore()\">Selebihnya</a>")
         << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");

    // The modal is written whenever keterangan_intro exists and is not null, even if its text is
    // empty. Its text is sanitized, not escaped.
    const auto intro = settings.find("keterangan_intro");
    if (intro != settings.end() && !intro->is_null()) {
        page << QLatin1String("<div id=\"myModal\" class=\"modal fade\" role=\"dialog\">")
             << QLatin1String("<div class=\"modal-dialog\">") << QLatin1String("<div class=\"modal-content\">")
             << QLatin1String("<div class=\"modal-header\"><button type=\"button\" class=\"close\" "
                              "data-dismiss=\"modal\">&times;</button></div>")
             << QLatin1String("<div class=\"modal-body\">")
             << QStringLiteral("<img src=\"%1\" alt=\"profile\" class=\"img-responsive img-circle\" "
                               "style=\"float: left; width: 180px; margin: 0 15px 15px 0;\">")
                    .arg(htmlEscape(parts::text(settings, "foto_intro")))
             << sanitizeMarkup(replyText(settings, "keterangan_intro")) << QLatin1String("</div>")
             << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");
    }
    parts::scriptsOfBookPages(page, true);
    // readyFunctionScript opens the modal only for argument 1. It also sets up the read-only
    // ratings, lazy loading and the scroll on the load-more link.
    page << QLatin1String("<script>") << QLatin1String("var lazyLoadInstance;")
         << QLatin1String("function readyFunctionScript(X) {")
         << QLatin1String("  if (X == 1) { $('#myModal').modal('show'); }")
         << QStringLiteral("  $('.rating-detail').rating({glyphicon: false, ratingClass: 'rating-fa', size: 'xs', "
                           "step: 1, showClear: false, showCaption: false, readOnly: true, ") +
                parts::kStarOptions + QStringLiteral("});")
         << QLatin1String("  lazyLoadInstance = new LazyLoad();")
         << QLatin1String("  $('#loadMore').click(function (event) {") << QLatin1String("    event.preventDefault();")
         << QLatin1String("    $('html,body').animate({scrollTop: $(this).offset().top}, 1500);")
         << QLatin1String("  });") << QLatin1String("  lazyLoadInstance.update();") << QLatin1String("}")
         << QStringLiteral("$(document).ready(readyFunctionScript(%1));").arg(introductionCounter());
    parts::searchFormHandler(page);
    page << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
    page.save();
    // Only a counter of 1 moves to 2. After the first full write, later full writes emit
    // readyFunctionScript(2) and do not open the modal.
    if (introductionCounter() == 1) {
        introductionCounter() = 2;
    }
    showPage(lib, Chr, QStringLiteral("index.html"));
}

// Adds further sections before the marker and reloads. The sections are joined without a
// separator, trimmed and stripped of "\r\n", so they go in as one line. Any ready call still
// passing 1 is rewritten to pass 2, so the reload does not open the modal.
void appendHomePage(const TOrveloLib &lib, Browser &Chr)
{
    QString sections = sectionsMarkup(lib, arrayMember(lib.HomeContentJson(), "data"), QString()).trimmed();
    sections.remove(QLatin1String("\r\n"));
    const QByteArray entries = sections.toUtf8();
    rewritePageLines(pagePath(lib, QStringLiteral("index.html")), [&entries](PageLines &lines) {
        insertBeforeMarker(lines, kHomeMarker.toUtf8(), entries);
        for (QByteArray &line : lines) {
            // The pointer test skips any line whose bytes are the very buffer of entries, so only
            // other lines are checked for the ready call.
            if (line.data() != entries.data() &&
                containsIgnoringCase(line, "$(document).ready(readyFunctionScript(1))")) {
                line = "$(document).ready(readyFunctionScript(2));";
            }
        }
    });
    Chr.reload();
}

} // namespace

// Page 1 writes index.html in full; any other value appends sections to the existing file.
void renderHomeHtmlFile(const TOrveloLib &lib, Browser &Chr, int Page)
{
    runWriter(QStringLiteral("Error Exception #798: "), [&] {
        if (Page == 1) {
            writeFirstHomePage(lib, Chr);
        } else {
            appendHomePage(lib, Chr);
        }
    });
}

} // namespace enarvi
