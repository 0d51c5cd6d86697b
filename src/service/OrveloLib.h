#pragma once

#include "DocumentOrder.h"
#include "HttpTransport.h"
#include "Json.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace enarvi {

inline constexpr char kClientId[] = "645";
inline constexpr char kOsCode[] = "WIN";
inline constexpr char kAppVersion[] = "4";

// Which headers a request carries, each in its own fixed order.
enum class HeaderSet {
    None,
    Standard,     // CLIENTID, OS, UUID, KEY, USERID, USERLEVEL; empty values left out
    ClientDevice, // CLIENTID, OS, UUID
    LoginDevice,  // OS, CLIENTID, UUID
    ClientOs,     // CLIENTID, OS
};

// The signed-in member as the service gave it at sign-in.
struct MemberSession
{
    QString userId;
    QString username;
    QString token;
    QString name;
    QString lastDate;
    QString profilePict;
    QString userLevel;
};

struct ServiceCall
{
    HttpRequest::Method method = HttpRequest::Method::Post;
    std::string path;
    FormFields fields;
    std::optional<std::string> jsonBody;
    HeaderSet headers = HeaderSet::Standard;
    std::string_view failurePrefix;
    std::chrono::milliseconds readTimeout{0};
    // The member whose session the standard headers carry, when not whoever is signed in at sending.
    const MemberSession *as = nullptr;
};

// The one client of the library service: session, device identifier, data folder, and the last reply of
// every kind. Requests are safe to call from worker threads; they read the session under a lock and never
// touch the stored replies, which are read and replaced on the main thread only.
class TOrveloLib final
{
public:
    struct Options
    {
        std::string baseUrl;
        bool prepareDataFolder = true;
    };

    TOrveloLib();
    explicit TOrveloLib(Options options);
    ~TOrveloLib();
    TOrveloLib(const TOrveloLib &) = delete;
    TOrveloLib &operator=(const TOrveloLib &) = delete;

    [[nodiscard]] const std::string &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] QString DataPath() const { return m_dataPath; }
    [[nodiscard]] QString UUID() const { return m_uuid; }
    // Start of every file address shown in the views ("file:///…/BJN60783y1/").
    [[nodiscard]] QString dataFileUrl(const QString &fileName) const;

    // Session values, written on the main thread at sign-in, read by requests on any thread.
    [[nodiscard]] MemberSession session() const;
    void setSession(MemberSession session);
    [[nodiscard]] QString UserId() const { return session().userId; }
    // The signed-in member's outbox file for this service; empty when nobody is signed in.
    [[nodiscard]] QString outboxPath() const;
    [[nodiscard]] QString Token() const { return session().token; }
    [[nodiscard]] QString UserLevel() const { return session().userLevel; }

    // Stored replies: replaced (and the old one freed) on the main thread.
    [[nodiscard]] const Json &ClientJson() const { return m_clientJson; }
    void setClientJson(Json reply) { m_clientJson = std::move(reply); }
    [[nodiscard]] const Json &UserJson() const { return m_userJson; }
    void setUserJson(Json reply) { m_userJson = std::move(reply); }
    [[nodiscard]] const Json &BannerJson() const { return m_bannerJson; }
    void setBannerJson(Json reply) { m_bannerJson = std::move(reply); }
    [[nodiscard]] const Json &CategoryJson() const { return m_categoryJson; }
    void setCategoryJson(Json reply) { m_categoryJson = std::move(reply); }
    [[nodiscard]] const Json &CategoryContentJson() const { return m_categoryContentJson; }
    void setCategoryContentJson(Json reply) { m_categoryContentJson = std::move(reply); }
    [[nodiscard]] const Json &SubCategoryContentJson() const { return m_subCategoryContentJson; }
    void setSubCategoryContentJson(Json reply) { m_subCategoryContentJson = std::move(reply); }
    [[nodiscard]] const Json &ChartContentJson() const { return m_chartContentJson; }
    void setChartContentJson(Json reply) { m_chartContentJson = std::move(reply); }
    [[nodiscard]] const Json &HomeContentJson() const { return m_homeContentJson; }
    void setHomeContentJson(Json reply) { m_homeContentJson = std::move(reply); }
    [[nodiscard]] const Json &HomeDetailJson() const { return m_homeDetailJson; }
    void setHomeDetailJson(Json reply) { m_homeDetailJson = std::move(reply); }
    [[nodiscard]] const Json &DetailContentJson() const { return m_detailContentJson; }
    void setDetailContentJson(Json reply) { m_detailContentJson = std::move(reply); }
    [[nodiscard]] const Json &SearchContentJson() const { return m_searchContentJson; }
    void setSearchContentJson(Json reply) { m_searchContentJson = std::move(reply); }
    [[nodiscard]] const Json &ReadPermissionJson() const { return m_readPermissionJson; }
    void setReadPermissionJson(Json reply) { m_readPermissionJson = std::move(reply); }

    // Annotation colours: red in the lowest byte.
    std::int32_t clHighlighter = 0;
    std::int32_t clRectangle = 0;
    std::int32_t clPen = 0;

    // Adds the standard header set to a request, empty values left out.
    void setCustomParams(HttpRequest &request) const;
    [[nodiscard]] std::vector<HttpHeader> headersFor(HeaderSet set, const MemberSession *as = nullptr) const;
    // Makes one request the common way and always returns a reply object. `undelivered`, when given, says
    // whether the request may never have been taken: the exchange broke, the service answered with a
    // server error (5xx), "timed out" (408) or "too many requests" (429), or its body is not a JSON object
    // (a page of a front that stands in for the service). Anything else is the service's word on it.
    [[nodiscard]] Json call(const ServiceCall &call, bool *undelivered = nullptr) const;

    // Silence after which the version check gives up (30 s; tests shorten it).
    void setVersionCheckTimeout(std::chrono::milliseconds timeout) { m_versionCheckTimeout = timeout; }

    // Requests; each returns a new reply object.
    [[nodiscard]] Json checkAppVersionRequest() const;
    // Requests the library settings and fills the stylesheet's colour placeholders. Does not store the reply:
    // the caller puts it into ClientJson on the main thread.
    [[nodiscard]] Json getClientJson() const;
    [[nodiscard]] Json LoginRequest(const QString &Username, const QString &Password) const;
    [[nodiscard]] Json BannerRequest() const;
    [[nodiscard]] Json CategoryRequest() const;
    [[nodiscard]] Json HomeRequest(int Page) const;
    [[nodiscard]] Json HomeDetailRequest(const QString &id_homepage) const;
    [[nodiscard]] Json CategoryContentRequest(const QString &id_dept, const QString &id_kategori) const;
    [[nodiscard]] Json SubCategoryContentRequest(const QString &id_dept, const QString &id_sub_kategori) const;
    [[nodiscard]] Json ChartContentRequest(const QString &chartType, int page) const;
    [[nodiscard]] Json DetailContentRequest(const QString &id_konten) const;
    [[nodiscard]] Json SearchContentRequest(const QString &field, const QString &keyword, int page) const;
    [[nodiscard]] Json SearchKalimatRequest(const QString &keyword, int page) const;
    [[nodiscard]] Json ReadPermissionRequest(const QString &id_konten) const;
    // The three sends that may be sent again from the outbox, under the session of the member they belong to.
    [[nodiscard]] Json BookReturnRequest(const QString &id_baca, const QString &id_konten, const QString &page_index,
                                         bool *undelivered = nullptr, const MemberSession *as = nullptr) const;
    [[nodiscard]] Json SaveAnnotationRequest(const QString &JSONString, bool *undelivered = nullptr,
                                             const MemberSession *as = nullptr) const;
    [[nodiscard]] Json SaveCopyText(const QString &JSonString, bool *undelivered = nullptr,
                                    const MemberSession *as = nullptr) const;
    // Sends of one book's annotation document by one member go out in the order the documents were made.
    [[nodiscard]] DocumentOrder &documentOrder() const { return m_documentOrder; }
    [[nodiscard]] Json ForgotPasswordRequest(const QString &Username) const;
    [[nodiscard]] Json UpdateReadStatusRequest(const QString &id_baca, const QString &status,
                                               bool *undelivered = nullptr, const MemberSession *as = nullptr) const;
    [[nodiscard]] Json Logoutrequest() const;

    // Eight upper-case hex digits of the system volume's serial (fallback documented in the README).
    static QString GetHardDiskSerial();
    static QString formatDeviceId(std::uint32_t serial);

    // Rebuilds the data folder; failures are shown as "Error Exception #2857: " + reason.
    void checkDataFolder();
    // The same rebuild for a worker thread: touches nothing but the folder, and hands back the text
    // checkDataFolder would show (empty when the folder is ready) for the main thread to show. Called
    // after expectDataFolder, it lets the requests that write into the folder go on.
    [[nodiscard]] QString rebuildDataFolder() const;
    // A rebuild is about to start on a worker: until it has ended, the settings reply waits for the
    // stylesheet it rewrites instead of finding the folder half unpacked.
    void expectDataFolder();
    // Deletes the data folder with everything in it (also done by the destructor).
    void removeDataFolder() const;
    // Whether an address is a file of the data folder: only those pages are the program's own.
    [[nodiscard]] bool isDataFileUrl(const QUrl &url) const;

private:
    void rewriteStylesheet(const Json &settings) const;

    std::string m_baseUrl;
    QString m_dataPath;
    QString m_uuid;
    std::chrono::milliseconds m_versionCheckTimeout{30000};

    mutable std::mutex m_dataFolderMutex;
    mutable std::condition_variable m_dataFolderReady;
    mutable bool m_dataFolderPending = false;

    mutable DocumentOrder m_documentOrder;
    mutable std::mutex m_sessionMutex;
    MemberSession m_session;

    Json m_clientJson;
    Json m_userJson;
    Json m_bannerJson;
    Json m_categoryJson;
    Json m_categoryContentJson;
    Json m_subCategoryContentJson;
    Json m_chartContentJson;
    Json m_homeContentJson;
    Json m_homeDetailJson;
    Json m_detailContentJson;
    Json m_searchContentJson;
    Json m_readPermissionJson;
};

} // namespace enarvi
