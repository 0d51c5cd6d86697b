/*
 * Builds the fragments shared by the book pages. Functions that take a PageFile append lines to it
 * in call order, while those returning QString give markup for the caller to write. Values from
 * replies are read through text() and pass through htmlEscape, sanitizeMarkup, cssColour or
 * jsStringArgument according to where they land. documentStart leaves the head open, and
 * themeStyle, listStyleRules, searchFormHandler and listingScript write bare rules or statements.
 * The caller therefore adds the surrounding style or script tags and closes the head.
 */
#include "PageParts.h"

#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QStringBuilder>

namespace enarvi::parts {

// Scalars go through replyText. An array of strings is joined with ", ", so ["A","B"] gives "A,
// B"; an array holding any non-string, or an object, gives an empty string.
QString text(const Json &holder, const char *key)
{
    const auto found = holder.is_object() ? holder.find(key) : holder.end();
    if (found == holder.end() || !(found->is_array() || found->is_object())) {
        return replyText(holder, key);
    }
    QStringList parts;
    if (found->is_array()) {
        // The first non-string item ends the loop with an empty result, discarding the items
        // already collected.
        for (const Json &item : *found) {
            if (!item.is_string()) {
                return {};
            }
            parts.append(QString::fromStdString(item.get<std::string>()));
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString appCall(const char *function, std::initializer_list<QString> textArguments)
{
    QStringList arguments;
    for (const QString &argument : textArguments) {
        arguments.append(QLatin1Char('\'') + jsStringArgument(argument) + QLatin1Char('\''));
    }
    return QStringLiteral("app.") + QLatin1String(function) + QLatin1Char('(') + arguments.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

// Writes the head up to the site stylesheet without closing it. style.css comes after the optional
// plugin stylesheets, so its rules win where they conflict at equal specificity.
void documentStart(PageFile &page, const QString &title, bool bookStylesheets, bool select2)
{
    page << QLatin1String("<!DOCTYPE html>") << QLatin1String("<html lang=\"en\">") << QLatin1String("<head>")
         << QLatin1String("<meta charset=\"utf-8\">")
         << QLatin1String("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">")
         << QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")
         << QStringLiteral("<title>%1</title>").arg(title)
         << QLatin1String("<link href=\"css/bootstrap.min.css\" rel=\"stylesheet\">");
    if (bookStylesheets) {
        page << QLatin1String("<link href=\"plugins/slick-slider/slick/slick-theme.css\" rel=\"stylesheet\">")
             << QLatin1String("<link href=\"plugins/slick-slider/slick/slick.css\" rel=\"stylesheet\">")
             << QLatin1String("<link href=\"plugins/bootstrap-star-rating/css/star-rating.css\" rel=\"stylesheet\">");
    }
    // Only pages that use select2 ask for its stylesheet; scriptsOfBookPages takes a matching flag
    // for the script.
    if (select2) {
        page << QLatin1String("<link href=\"css/select2.min.css\" rel=\"stylesheet\">");
    }
    page << QLatin1String("<link href=\"css/style.css\" rel=\"stylesheet\">");
}

// For example, keptWhenFocusedOrPressed(".b", "color: red;") gives ".b:focus, .b.focus, … ,
// .b.active:hover { color: red; }" with eight selectors.
QString keptWhenFocusedOrPressed(const QString &selector, const QString &declarations)
{
    // As specific as Bootstrap's own state rules; written after its stylesheet, so these win.
    QStringList states;
    for (const char *state : {":focus", ".focus", ":active", ".active", ":active:focus", ":active:hover",
                              ".active:focus", ".active:hover"}) {
        states << selector + QLatin1String(state);
    }
    return states.join(QStringLiteral(", ")) + QStringLiteral(" { ") + declarations + QStringLiteral(" }");
}

void themeStyle(PageFile &page, const Json &settings)
{
    // A rejected colour leaves an empty value, and the browser ignores that declaration.
    const QString header = cssColour(text(settings, "warna_header"));
    const QString accent = cssColour(text(settings, "warna_button_login"));
    page << QStringLiteral(".navbar-default { background-color: %1; }").arg(header)
         << QStringLiteral(".search-area .btn-filter:hover, .search-area .btn-filter:focus { color: %1; }").arg(accent)
         << QStringLiteral("#header .login-inner ul li .list-item:hover { border-left: 4px solid %1; color: %1; }")
                .arg(accent)
         // The open filter button looks as it does under the pointer, not Bootstrap's grey.
         << QStringLiteral(".search-area .open > .btn-filter, .search-area .open > .btn-filter:focus, "
                           ".search-area .open > .btn-filter:hover, .search-area .btn-filter:active, "
                           ".search-area .btn-filter:active:focus { color: %1; }")
                .arg(accent);
}

// The Home variant names the search field "keyword" and leaves it empty. The other variant adds a
// hidden search_param, names the field "x", fills it with the current keyword and lists Semua
// first in the menu. shownConcept is written as given.
void pageHeader(PageFile &page, const TOrveloLib &lib, const HeaderOptions &options)
{
    const bool home = options.variant == HeaderVariant::Home;
    const QString logo = serviceImageUrl(lib, "/prod/img/logo/", text(librarySettings(lib), "logo"));
    // The logo address is escaped because it lands in a double-quoted src attribute.
    page << QLatin1String("<header id=\"header\" class=\"navbar navbar-default navbar-fixed-top\">")
         << QLatin1String("<div class=\"container\">") << QLatin1String("<div class=\"navbar-header\">")
         << QStringLiteral("<a class=\"navbar-brand\" href=\"#\"><img src=\"%1\" alt=\"logo header\" "
                           "class=\"img-responsive\"></a>")
                .arg(htmlEscape(logo))
         << QLatin1String("</div>") << QLatin1String("<div class=\"col-sm-6 col-md-6 col-sm-offset-1\">")
         << QLatin1String("<div class=\"row\">")
         << QLatin1String("<div class=\"col-sm-12 col-md-12input-group search-area\">")
         << QLatin1String("<span class=\"icon-search\" onClick=\"$('#submitSearch').submit()\">"
                          "<i class=\"glyphicon glyphicon-search\"></i></span>");
    if (!home) {
        page << QLatin1String("<input type=\"hidden\" name=\"search_param\" value=\"all\" id=\"search_param\">");
    }
    // The keyword sits inside a double-quoted value attribute, so it is escaped; Home pages get no
    // value at all.
    page << QLatin1String("<form id=\"submitSearch\">")
         << QStringLiteral("<input type=\"text\" class=\"form-control\" name=\"%1\" id=\"keyword\" "
                           "placeholder=\"Cari...\"%2>")
                .arg(home ? QStringLiteral("keyword") : QStringLiteral("x"),
                     home ? QString() : QStringLiteral(" value=\"%1\"").arg(htmlEscape(options.keyword)))
         << QLatin1String("</form>") << QLatin1String("<div class=\"input-group-btn search-panel\">")
         << QStringLiteral("<button type=\"button\" class=\"btn btn-default btn-filter dropdown-toggle\" "
                           "data-toggle=\"dropdown\"><span id=\"search_concept\">%1</span> "
                           "<span class=\"caret\"></span></button>")
                .arg(options.shownConcept)
         << QLatin1String("<ul class=\"dropdown-menu\" role=\"menu\">");
    if (home) {
        page << QLatin1String("<li><a href=\"#contains\">Penulis</a></li>")
             << QLatin1String("<li><a href=\"#its_equal\">Penerbit</a></li>")
             << QLatin1String("<li><a href=\"#greather_than\">ISBN</a></li>")
             << QLatin1String("<li><a href=\"#all\">Semua</a></li>")
             << QLatin1String("<li><a href=\"#less_than\">Kalimat</a></li>");
    } else {
        page << QLatin1String("<li><a href=\"#semua\">Semua</a></li>")
             << QLatin1String("<li><a href=\"#contains\">Penulis</a></li>")
             << QLatin1String("<li><a href=\"#its_equal\">Penerbit</a></li>")
             << QLatin1String("<li><a href=\"#greather_than\">ISBN</a></li>")
             << QLatin1String("<li><a href=\"#less_than\">Kalimat</a></li>");
    }
    // logoutWithSemicolon only adds ";" after app.logout() in the onClick script.
    page << QLatin1String("</ul>") << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>")
         << QLatin1String("</div>") << QLatin1String("<ul class=\"nav navbar-nav navbar-right\">")
         << QLatin1String("<li class=\"dropdown login-wrap\">")
         << QLatin1String("<a href=\"\" class=\"dropdown-toggle\"><img src=\"img/user.png\" alt=\"avatar\"></a>")
         << QLatin1String("<div class=\"dropdown-menu login-inner\">")
         << QLatin1String("<ul class=\"list-unstyled login-list\">")
         << QLatin1String("<li><a href=\"\" class=\"list-item\" onClick=\"app.account()\">Pengaturan Akun</a></li>")
         << QLatin1String("<li class=\"divider\"></li>")
         << QStringLiteral("<li><a href=\"\" class=\"list-item\" onClick=\"app.logout()%1\">Keluar</a></li>")
                .arg(options.logoutWithSemicolon ? QStringLiteral(";") : QString())
         << QLatin1String("</ul>") << QLatin1String("</div>") << QLatin1String("</li>") << QLatin1String("</ul>")
         << QLatin1String("</div>") << QLatin1String("</header>");
}

// jquery.js is written first because the scripts after it use jQuery; select2 and main.js come
// last, and only when asked for.
void scriptsOfBookPages(PageFile &page, bool withMainJs, bool select2)
{
    page << QLatin1String("<script src=\"js/jquery.js\"></script>")
         << QLatin1String("<script src=\"js/bootstrap.min.js\"></script>")
         << QLatin1String("<script src=\"js/lazyload.min.js\"></script>")
         << QLatin1String("<script src=\"plugins/slick-slider/slick/slick.min.js\"></script>")
         << QLatin1String("<script src=\"plugins/bootstrap-star-rating/js/star-rating.js\"></script>")
         // The header's menus work on every page that shows the header, with or without js/main.js.
         << QLatin1String("<script src=\"js/header.js\"></script>");
    if (select2) {
        page << QLatin1String("<script src=\"js/select2.min.js\"></script>");
    }
    if (withMainJs) {
        page << QLatin1String("<script src=\"js/main.js\"></script>");
    }
}

// Needs the #submitSearch, #keyword and #search_concept elements that pageHeader writes. The
// submit is cancelled, and the typed text and the chosen concept go to app.searching.
void searchFormHandler(PageFile &page)
{
    page << QLatin1String("$('#submitSearch').submit(function (event) {") << QLatin1String("  event.preventDefault();")
         << QLatin1String("  var keyword = $('#keyword').val();")
         << QLatin1String("  var searchConcept = $('#search_concept').text();")
         << QLatin1String("  app.searching(keyword, searchConcept);") << QLatin1String("});");
}

// Runs on document ready. It turns every .rating-detail input written by ratingInput into a
// read-only star rating, then starts LazyLoad for the lazyload images whose covers bookCard puts
// in data-src.
void listingScript(PageFile &page)
{
    page << QLatin1String("function readyFunctionScript() {")
         << QStringLiteral("  $('.rating-detail').rating({glyphicon: false, ratingClass: 'rating-fa', size: 'xs', "
                           "step: 1, showClear: false, showCaption: false, readOnly: true, ") +
                kStarOptions + QStringLiteral("});")
         << QLatin1String("  var lazy = new LazyLoad();") << QLatin1String("  lazy.update();") << QLatin1String("}")
         << QLatin1String("$(document).ready(readyFunctionScript);");
}

// Writes bare rules for the list pages; the caller places them inside its own style block.
void listStyleRules(PageFile &page)
{
    page << QLatin1String(".title-books { margin-top: 0; margin-bottom: 5px; font-size: 16px; font-weight: 700; "
                          "color: #333333; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }")
         << QLatin1String(".author { margin-top: 0; margin-bottom: 5px; font-size: 14px; font-weight: 700; "
                          "color: #959595; }")
         << QLatin1String(".txt16 { font-size: 16px; }")
         << QLatin1String(".list-chart { padding: 0 15px; border: 1px solid #ccc; background: #fff; }")
         << QLatin1String(".list-chart-row { padding: 15px 0; border-bottom: 1px solid #ccc; }")
         << QLatin1String(".list-chart-row:last-child { border-bottom: none; }")
         << QLatin1String(".middle-section { border-right: 1px solid #ccc; }")
         << QLatin1String("#btnMore { margin-bottom: 20px; }");
}

// The cover image address is the service's cover folder plus the file name found under `key` in
// the book.
QString coverUrl(const TOrveloLib &lib, const Json &book, const char *key)
{
    return serviceImageUrl(lib, "/prod/img/cover/", text(book, key));
}

// The id attribute is written only when `id` is not empty; the rate value is escaped for its
// quoted attribute.
QString ratingInput(const Json &book, const QString &id)
{
    return QStringLiteral("<input%1 class=\"rating-detail\" type=\"number\" min=\"0\" max=\"5\" step=\"1\" "
                          "data-size=\"sm\" value=\"%2\">")
        .arg(id.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(id), htmlEscape(text(book, "nilai_rate")));
}

// escapeText picks htmlEscape for title and author, showing them as plain text, or sanitizeMarkup,
// keeping their allowed formatting; cover, stock and quantity are always escaped. The card is one
// link that calls detailFunction with the book's id_konten. Its image starts as img/loading.jpg,
// with the real cover in data-src.
QString bookCard(const TOrveloLib &lib, const Json &book, const char *detailFunction, bool escapeText)
{
    const auto shown = [escapeText](const QString &value) {
        return escapeText ? htmlEscape(value) : sanitizeMarkup(value);
    };
    // Built by concatenation: the home page holds two hundred of these.
    return QStringLiteral("<div class=\"col-md-2 col-sm-2 col-xs-12 list-item-wrap\"><div class=\"list-item\">"
                          "<a href=\"javascript:void(0);\" onClick=\"") %
           appCall(detailFunction, {text(book, "id_konten")}) %
           QStringLiteral("\"><img src=\"img/loading.jpg\" data-src=\"") % htmlEscape(coverUrl(lib, book)) %
           QStringLiteral("\" alt=\"book\" class=\"img-responsive center-block img-books lazyload\">"
                          "<div class=\"describe-wrap\"><h3 class=\"title-books\">") %
           shown(text(book, "judul")) % QStringLiteral("</h3><h4 class=\"author\">") % shown(text(book, "penulis")) %
           QStringLiteral("</h4><h4 class=\"author\">Stok : ") % htmlEscape(text(book, "stok")) % QLatin1Char('/') %
           htmlEscape(text(book, "qty")) % QStringLiteral("</h4>") % ratingInput(book) %
           QStringLiteral("</div></a></div></div>");
}

} // namespace enarvi::parts
