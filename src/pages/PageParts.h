#pragma once

#include "PageFile.h"
#include "service/Json.h"

#include <QString>

namespace enarvi {

class TOrveloLib;

// Pieces that several catalogue pages share: frame, theme, header, book cards, chart rows, scripts.
namespace parts {

// Which page header a page carries.
enum class HeaderVariant { Home, ChartAndSearch };

struct HeaderOptions
{
    HeaderVariant variant = HeaderVariant::Home;
    QString keyword;                                // value of the keyword input (chart and search pages)
    QString shownConcept = QStringLiteral("Semua"); // the search concept shown
    bool logoutWithSemicolon = false;
};

// What the star-rating plugin (4.0.2) needs to draw the rating stars as Font Awesome stars, read-only: it
// takes its star markup and "readonly" as options, where older versions took "glyphicon: false",
// "ratingClass" and "readOnly" (still passed, and ignored).
inline const QString kStarOptions =
    QStringLiteral("readonly: true, containerClass: 'rating-fa', filledStar: '<i class=\"fas fa-star\"></i>', "
                   "emptyStar: '<i class=\"far fa-star\"></i>'");

// A value read from a holder, as the page shows it: text as it is, numbers as the service wrote them, a
// list of texts joined with ", ", anything else (an object, a list of other things) as nothing, so one odd
// member never costs the member the whole page. A null member raises ReplyError, as everywhere.
QString text(const Json &holder, const char *key);
// An `app` call with text arguments, ready for an onClick attribute: app.name('a','b').
QString appCall(const char *function, std::initializer_list<QString> textArguments);

void documentStart(PageFile &page, const QString &title, bool bookStylesheets, bool select2 = false);
// ".navbar-default", the filter button and the account menu items in the library's colours.
void themeStyle(PageFile &page, const Json &settings);
// A rule that keeps a button's library colours while it is focused, pressed or open, where Bootstrap would
// show its own darker blue, green or grey: `declarations` for every such state of `selector`.
QString keptWhenFocusedOrPressed(const QString &selector, const QString &declarations);
void pageHeader(PageFile &page, const TOrveloLib &lib, const HeaderOptions &options);
void scriptsOfBookPages(PageFile &page, bool withMainJs, bool select2 = false);
void searchFormHandler(PageFile &page);
void listingScript(PageFile &page);
void listStyleRules(PageFile &page);

QString coverUrl(const TOrveloLib &lib, const Json &book, const char *key = "img");
QString ratingInput(const Json &book, const QString &id = {});
// A grid entry: cover, title, author, stock and rating, opening the detail page through `detailFunction`.
QString bookCard(const TOrveloLib &lib, const Json &book, const char *detailFunction, bool escapeText);

} // namespace parts
} // namespace enarvi
