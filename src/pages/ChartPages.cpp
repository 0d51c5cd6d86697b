// Most read, last read and last viewed: one page file, appended to page by page.
#include "Browser.h"
#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {
namespace {

// The first page puts this marker after its rows. Later pages insert their rows just before it, so
// rows stay in load order and the marker stays last in the list.
const QString kChartMarker = QStringLiteral("<!--LAST-->");

// Describes one of the three charts that share the topChart.html page file.
struct Chart
{
    const char *title;
    // The name of the app method behind the load-more link. It is also how appendChartPage finds
    // that link's line again, and it decides the logout-semicolon header option.
    const char *moreFunction;
    // Turns on the rating input, the btn-baca class on the first page and the themed btn-more and
    // btn-baca styles.
    bool topRead;
    // Error prefix handed to runWriter for this chart.
    QString errorPrefix;
};

// Builds the load-more link that calls app.<moreFunction>(nextPage). For example, loadMoreChart
// with nextPage 2 and libraryColour true gives onClick="app.loadMoreChart(2)" with the extra class
// btn-more. Appended pages pass false, so their links lose that class.
QString moreLink(const Chart &chart, int nextPage, bool libraryColour)
{
    return QStringLiteral("<a href=\"javascript:void(0);\" id=\"loadMore\" class=\"btn btn-primary btn-block%1\" "
                          "onClick=\"app.%2(%3)\">Selebihnya</a>")
        .arg(libraryColour ? QStringLiteral(" btn-more") : QString(), QLatin1String(chart.moreFunction),
             QString::number(nextPage));
}

// One book row. Title and author are always escaped and the synopsis is always sanitized.
// Publisher and ISBN are sanitized on the first page but escaped on appended pages. Stock is shown
// as "stok/qty".
QString chartRow(const TOrveloLib &lib, const Json &book, const Chart &chart, bool firstPage)
{
    const auto plain = [firstPage](const QString &value) {
        return firstPage ? sanitizeMarkup(value) : htmlEscape(value);
    };
    const QString id = parts::text(book, "id_konten");
    return QStringLiteral("<div class=\"row list-chart-row\"><div class=\"col-sm-2\"><img src=\"img/loading.jpg\" "
                          "data-src=\"%1\" alt=\"book\" class=\"img-responsive lazyload\"></div>"
                          "<div class=\"col-sm-8 middle-section\"><div class=\"describe-wrap\">"
                          "<h3 class=\"title-books\"><a href=\"javascript:void(0);\" onClick=\"%2\">%3</a></h3>"
                          "<h4 class=\"author\">%4</h4><h4 class=\"author\">%5</h4><h4 class=\"author\">%6</h4>%7"
                          "<span class=\"more\">%8</span></div></div>")
               .arg(htmlEscape(parts::coverUrl(lib, book)), parts::appCall("detailFromChart", {id}),
                    htmlEscape(parts::text(book, "judul")), htmlEscape(parts::text(book, "penulis")),
                    plain(parts::text(book, "penerbit")), plain(parts::text(book, "isbn")),
                    chart.topRead ? parts::ratingInput(book, QStringLiteral("rating")) : QString(),
                    sanitizeMarkup(parts::text(book, "sinopsis"))) +
           QStringLiteral("<div class=\"col-sm-2\"><p class=\"txt16\"><span>Stok</span>: %1/%2</p>"
                          "<button type=\"button\" class=\"btn btn-primary btn-block%3\" onClick=\"%4\">BACA</button>"
                          "</div></div>")
               .arg(htmlEscape(parts::text(book, "stok")), htmlEscape(parts::text(book, "qty")),
                    chart.topRead && firstPage ? QStringLiteral(" btn-baca") : QString(),
                    parts::appCall("bacaSection", {id}));
}

// Overwrites topChart.html with the current chart reply. The three charts use the same file name,
// so whichever chart was opened last owns the file.
void writeFirstChartPage(const TOrveloLib &lib, Browser &Chr, const Chart &chart)
{
    const Json &settings = librarySettings(lib);
    PageFile page(pagePath(lib, QStringLiteral("topChart.html")));
    parts::documentStart(page, QStringLiteral("Index"), true);
    page << QLatin1String("<style>");
    parts::themeStyle(page, settings);
    parts::listStyleRules(page);
    // Only the most-read chart defines btn-baca and btn-more colours, matching the classes that
    // only it puts on its rows and link.
    if (chart.topRead) {
        const QString read = cssColour(parts::text(settings, "warna_hover_baca"));
        const QString accent = cssColour(parts::text(settings, "warna_button_login"));
        page << QStringLiteral(".btn-baca { background-color: %1; }").arg(read)
             << QStringLiteral(".btn-baca:hover { opacity: 0.5; background-color: %1; }").arg(read)
             << QStringLiteral(".btn-more { margin-bottom: 30px; background-color: %1; border-color: %1; }").arg(accent)
             << QStringLiteral(".btn-more:hover { background-color: %1; opacity: 0.5; border-color: %1; }").arg(accent)
             << parts::keptWhenFocusedOrPressed(QStringLiteral(".btn-baca"),
                                                QStringLiteral("background-color: %1;").arg(read))
             << parts::keptWhenFocusedOrPressed(QStringLiteral(".btn-more"),
                                                QStringLiteral("background-color: %1; border-color: %1;").arg(accent));
    }
    page << QLatin1String("</style>") << QLatin1String("</head>") << QLatin1String("<body>")
         << QLatin1String("<div id=\"overlay\"></div>");
    // The logout semicolon is requested only for the last-viewed chart.
    parts::pageHeader(page, lib,
                      {.variant = parts::HeaderVariant::ChartAndSearch,
                       .logoutWithSemicolon = std::string_view(chart.moreFunction) == "loadMoreLastView"});
    page << QLatin1String("<div class=\"section-wrapper\">") << QLatin1String("<div class=\"container\">")
         << QLatin1String("<div class=\"row\">") << QLatin1String("<ol class=\"breadcrumb\">")
         << QLatin1String("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"app.back()\">Home</a></li>")
         << QStringLiteral("<li class=\"breadcrumb-item active\">%1</li>").arg(QLatin1String(chart.title))
         << QLatin1String("</ol>") << QLatin1String("</div>") << QLatin1String("<div class=\"row\">")
         << QLatin1String("<div id=\"listChart\" class=\"col-sm-10 col-sm-offset-1 list-chart\">");
    for (const Json &book : arrayMember(lib.ChartContentJson(), "data")) {
        page << chartRow(lib, book, chart, true);
    }
    // The first link asks for page 2, because page 1 is the one being written.
    page << kChartMarker << QLatin1String("</div>") << QLatin1String("</div>")
         << QLatin1String("<div class=\"row\" id=\"btnMore\">")
         << QLatin1String("<div class=\"col-sm-4 col-sm-offset-4 mt30\">") << moreLink(chart, 2, chart.topRead)
         << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");
    parts::scriptsOfBookPages(page, true);
    page << QLatin1String("<script>") << QLatin1String("$(document).ready(function () {") << QLatin1String("});");
    parts::searchFormHandler(page);
    page << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
    page.save();
    showPage(lib, Chr, QStringLiteral("topChart.html"));
}

// Adds one further page to the existing topChart.html. It builds the rows from the current reply,
// inserts them before the marker, points the load-more link at the next page, reloads, and shows
// the button again.
void appendChartPage(const TOrveloLib &lib, Browser &Chr, const Chart &chart, int Page)
{
    const Json &reply = lib.ChartContentJson();
    // "0", 0, 0.0 and "0.0" all say the chart has run out.
    bool isNumber = false;
    const QString total = replyText(reply, "total");
    // "0" is caught by text. Otherwise the text must parse as a number equal to zero, so "0.0"
    // hides the button. An empty or non-numeric total parses with isNumber false, and the rows are
    // appended anyway.
    if (total == QLatin1String("0") || (total.toDouble(&isNumber) == 0.0 && isNumber)) {
        Chr.runScript(QStringLiteral("$(\"#btnMore\").hide()"));
        return;
    }
    QString rows;
    for (const Json &book : arrayMember(lib.ChartContentJson(), "data")) {
        rows += chartRow(lib, book, chart, false);
    }
    // Line breaks are stripped so the new rows form a single line when inserted into the page's
    // line list.
    rows.remove(QLatin1Char('\r'));
    rows.remove(QLatin1Char('\n'));
    // For example, Page 3 gives a link to app.<moreFunction>(4). The link is built without
    // btn-more.
    const QByteArray link = moreLink(chart, Page + 1, false).toUtf8();
    const QByteArray function = QByteArray("app.") + chart.moreFunction;
    const QByteArray entries = rows.toUtf8();
    rewritePageLines(pagePath(lib, QStringLiteral("topChart.html")), [&](PageLines &lines) {
        insertBeforeMarker(lines, kChartMarker.toUtf8(), entries);
        for (QByteArray &line : lines) {
            // A line is picked when it holds id="loadMore" and the app.<function> text in any
            // letter case. The whole line is replaced by the new link.
            if (line.contains("id=\"loadMore\"") && containsIgnoringCase(line, function)) {
                line = link;
            }
        }
    });
    // The browser reloads the rewritten file. The button is then shown in case an earlier empty
    // page hid it.
    Chr.reload();
    Chr.runScript(QStringLiteral("$(\"#btnMore\").show()"));
}

// Page 1 rewrites the whole file; any other value, including 0 or a negative number, appends.
void renderChart(const TOrveloLib &lib, Browser &Chr, int Page, const Chart &chart)
{
    runWriter(chart.errorPrefix, [&] {
        if (Page == 1) {
            writeFirstChartPage(lib, Chr, chart);
        } else {
            appendChartPage(lib, Chr, chart, Page);
        }
    });
}

} // namespace

void renderTopChart(const TOrveloLib &lib, Browser &Chr, int Page)
{
    renderChart(lib, Chr, Page, {"Banyak Dibaca", "loadMoreChart", true, QStringLiteral("Error Exception #1951 : ")});
}

void renderLastRead(const TOrveloLib &lib, Browser &Chr, int Page)
{
    renderChart(lib, Chr, Page,
                {"Terakhir Dibaca", "loadMoreLastRead", false, QStringLiteral("Error Exception #2289 : ")});
}

void renderLastView(const TOrveloLib &lib, Browser &Chr, int Page)
{
    renderChart(lib, Chr, Page,
                {"Terakhir Dilihat", "loadMoreLastView", false, QStringLiteral("Error Exception #2280: ")});
}

} // namespace enarvi
