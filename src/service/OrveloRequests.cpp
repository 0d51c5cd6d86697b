// The catalogue, session and reading requests of the service API.
#include "OrveloLib.h"
#include "ServiceReply.h"

namespace enarvi {
namespace {

// Short names for the two methods, so each ServiceCall below reads compactly; requests that give
// no method get the Post default.
constexpr auto Get = HttpRequest::Method::Get;
constexpr auto Post = HttpRequest::Method::Post;

// Form fields and JSON bodies go out as UTF-8 bytes, so every QString passes through here first.
std::string text(const QString &value)
{
    return toUtf8(value);
}

// Page numbers go as plain decimal text, e.g. 3 becomes "3"; negative values are passed on
// unchanged.
std::string decimal(int value)
{
    return std::to_string(value);
}

} // namespace

Json TOrveloLib::LoginRequest(const QString &Username, const QString &Password) const
{
    // Sign-in happens before a session exists, so it uses LoginDevice headers (OS, CLIENTID, UUID)
    // rather than the standard set, and it also puts the device identifier m_uuid in the form.
    return call({.method = Post,
                 .path = "/api/wl/executeLogin",
                 .fields = {{"user", text(Username)}, {"pass", text(Password)}, {"uuid", text(m_uuid)}},
                 .headers = HeaderSet::LoginDevice,
                 .failurePrefix = " #387 "});
}

Json TOrveloLib::BannerRequest() const
{
    // Banners and the menu are GETs with no fields, carrying the default standard headers.
    return call({.method = Get, .path = "/api/wl/listBanner", .failurePrefix = "#410 "});
}

Json TOrveloLib::CategoryRequest() const
{
    return call({.method = Get, .path = "/api/wl/menu", .failurePrefix = "#431 "});
}

Json TOrveloLib::HomeRequest(int Page) const
{
    // The page size is fixed at 10 per request; the caller picks only the page.
    return call({.path = "/api/wl/listHomepage",
                 .fields = {{"page", decimal(Page)}, {"limit", "10"}},
                 .failurePrefix = "#457 "});
}

Json TOrveloLib::HomeDetailRequest(const QString &id_homepage) const
{
    // Asks only for the first page of a homepage section.
    return call({.path = "/api/wl/listHomepageDetail",
                 .fields = {{"id_homepage", text(id_homepage)}, {"page", "1"}},
                 .failurePrefix = "#484 "});
}

Json TOrveloLib::CategoryContentRequest(const QString &id_dept, const QString &id_kategori) const
{
    return call({.path = "/api/wl/listContentCategory",
                 .fields = {{"id_dept", text(id_dept)}, {"id_kategori", text(id_kategori)}},
                 .failurePrefix = "#512 "});
}

Json TOrveloLib::SubCategoryContentRequest(const QString &id_dept, const QString &id_sub_kategori) const
{
    return call({.path = "/api/wl/listContentSubCategory",
                 .fields = {{"id_dept", text(id_dept)}, {"id_sub_kategori", text(id_sub_kategori)}},
                 .failurePrefix = "#540 "});
}

Json TOrveloLib::ChartContentRequest(const QString &chartType, int page) const
{
    // Both the unknown-type reply and a failed call carry this prefix, so the caller sees one
    // label for this request either way.
    constexpr std::string_view prefix = "#527 ";
    std::string path;
    // Only these three exact names are accepted, compared case-sensitively; "TopRead", for
    // instance, falls through to the failure reply.
    if (chartType == QLatin1String("topRead")) {
        path = "/api/wl/listTopRead";
    } else if (chartType == QLatin1String("lastRead")) {
        path = "/api/wl/listLastRead";
    } else if (chartType == QLatin1String("lastView")) {
        path = "/api/wl/listLastView";
    } else {
        // Nothing is sent, but the caller still gets a reply to read.
        return failureReply(prefix, "Unknown chart type \"" + text(chartType) + "\"");
    }
    return call({.path = std::move(path), .fields = {{"page", decimal(page)}}, .failurePrefix = prefix});
}

Json TOrveloLib::DetailContentRequest(const QString &id_konten) const
{
    // Gives no failurePrefix, so the view stays empty; the requests below that set none are the
    // same.
    return call({.path = "/api/wl/detailKonten", .fields = {{"id_konten", text(id_konten)}}});
}

Json TOrveloLib::SearchContentRequest(const QString &field, const QString &keyword, int page) const
{
    // Sent in the order page, keyword, field, whatever the order of the arguments.
    return call({.path = "/api/wl/searching",
                 .fields = {{"page", decimal(page)}, {"keyword", text(keyword)}, {"field", text(field)}}});
}

Json TOrveloLib::SearchKalimatRequest(const QString &keyword, int page) const
{
    return call({.path = "/api/wl/searchingKalimat", .fields = {{"page", decimal(page)}, {"keyword", text(keyword)}}});
}

Json TOrveloLib::ReadPermissionRequest(const QString &id_konten) const
{
    return call({.path = "/api/wl/requestBaca", .fields = {{"id_konten", text(id_konten)}}});
}

// `undelivered` and `as` are passed to call unchanged: with `as` null, the headers carry whoever
// is signed in when the request goes out.
Json TOrveloLib::BookReturnRequest(const QString &id_baca, const QString &id_konten, const QString &page_index,
                                   bool *undelivered, const MemberSession *as) const
{
    // The service expects id_konten first, whatever the order of the arguments.
    return call(
        {.path = "/api/wl/bookReturn",
         .fields = {{"id_konten", text(id_konten)}, {"id_baca", text(id_baca)}, {"page_index", text(page_index)}},
         .as = as},
        undelivered);
}

Json TOrveloLib::SaveAnnotationRequest(const QString &JSONString, bool *undelivered, const MemberSession *as) const
{
    // The text goes as a raw JSON body with no form fields; it is not checked here to be JSON.
    return call({.path = "/api/wl/saveAnotasi", .jsonBody = text(JSONString), .as = as}, undelivered);
}

Json TOrveloLib::SaveCopyText(const QString &JSonString, bool *undelivered, const MemberSession *as) const
{
    return call({.path = "/api/wl/copyText", .jsonBody = text(JSonString), .as = as}, undelivered);
}

Json TOrveloLib::ForgotPasswordRequest(const QString &Username) const
{
    return call({.path = "/api/wl/forgotPassword",
                 .fields = {{"username", text(Username)}},
                 .headers = HeaderSet::ClientDevice});
}

Json TOrveloLib::UpdateReadStatusRequest(const QString &id_baca, const QString &status, bool *undelivered,
                                         const MemberSession *as) const
{
    // Takes the same outbox parameters as the three sends above, so a queued status change can go
    // out under the member it belongs to.
    return call({.path = "/api/wl/updateReadStatus",
                 .fields = {{"id_baca", text(id_baca)}, {"status", text(status)}},
                 .as = as},
                undelivered);
}

Json TOrveloLib::Logoutrequest() const
{
    // The member id comes from the session at the moment of the call; with nobody signed in it is
    // the empty string.
    return call({.path = "/api/wl/executeLogout", .fields = {{"id_user", text(UserId())}}});
}

} // namespace enarvi
