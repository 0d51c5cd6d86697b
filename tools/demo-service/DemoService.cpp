#include "DemoService.h"

#include "DemoImages.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace enarvi::demo {
namespace {

bool breaksDelivery(const Fault &fault)
{
    // These faults change how the bytes travel, not what they are. They go out through a content
    // provider instead of set_content.
    return fault.body == "reset" || fault.dripMs > 0;
}

// A reset (the whole length promised, the connection closed after half of it) or a slow drip (one byte
// at a time).
void sendBroken(httplib::Response &response, std::shared_ptr<const std::string> content, const char *contentType,
                const Fault &fault)
{
    const bool reset = fault.body == "reset";
    // With a reset, the declared length stays the full size but writing stops halfway. A 1000-byte
    // body promises 1000 bytes, sends bytes 0 to 499, then returns false at offset 500, ending the
    // connection short.
    const size_t stop = reset ? content->size() / 2 : content->size();
    // A negative drip is clamped to zero.
    const auto pause = std::chrono::milliseconds(std::max(0, fault.dripMs));
    // The lambda holds the shared_ptr, so the bytes stay alive until the provider has finished.
    response.set_content_provider(content->size(), contentType,
                                  [content, stop, pause](size_t offset, size_t length, httplib::DataSink &sink) {
                                      if (offset >= stop) {
                                          return false;
                                      }
                                      // When dripping, every call sleeps first and then writes a
                                      // single byte, so 1000 bytes take 1000 pauses.
                                      if (pause.count() > 0) {
                                          std::this_thread::sleep_for(pause);
                                          length = 1;
                                      }
                                      sink.write(content->data() + offset, std::min(length, stop - offset));
                                      return true;
                                  });
}

constexpr char kJsonType[] = "application/json; charset=utf-8";
// Number of rows in a page of list replies. Page 1 holds items 0 to 9.
constexpr int kPageSize = 10;

Json failure(const std::string &msg)
{
    // Failures keep the API's envelope with code "500" as a string. The HTTP status is whatever
    // the response already carries.
    return Json{{"code", "500"}, {"msg", msg}};
}

Json success(const std::string &msg = "OK")
{
    return Json{{"code", "200"}, {"msg", msg}};
}

// A request the service cannot answer as asked: the reply says why.
struct BadRequest : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string field(const httplib::Request &request, const char *name)
{
    // Only a missing parameter fails here. A parameter that is present is returned as sent.
    if (!request.has_param(name)) {
        throw BadRequest(std::string("Parameter ") + name + " wajib diisi");
    }
    return request.get_param_value(name);
}

int number(const httplib::Request &request, const char *name)
{
    const std::string text = field(request, name);
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        // The whole text must be a number: "12" gives 12, but "12a" stops after two characters and
        // is rejected. Non-numbers and out-of-range values throw from stoi and end in the same
        // BadRequest.
        if (used == text.size()) {
            return value;
        }
    } catch (const std::exception &) {
    }
    throw BadRequest(std::string("Parameter ") + name + " harus berupa angka");
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    // The next search starts after the inserted text, so a replacement that itself contains the
    // pattern is not expanded again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Puts the service's own address wherever a catalogue value says "{BASE}".
Json withBase(Json value, const std::string &base)
{
    // Recurses through arrays and objects and replaces text in every string. Numbers, booleans and
    // null come back unchanged.
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        replaceAll(text, "{BASE}", base);
        return text;
    }
    if (value.is_structured()) {
        for (auto &item : value) {
            item = withBase(item, base);
        }
    }
    return value;
}

std::string lower(std::string text)
{
    // Folds byte by byte through unsigned char, so only ASCII letters change case.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool containsFolded(const std::string &haystack, const std::string &needle)
{
    // Folds both sides, so "buku" finds "Buku" or "BUKU".
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

// The list `childKey` of the region with this id, anywhere in the tree.
const Json *regionsBelow(const Json &regions, const std::string &id, const char *childKey)
{
    // Depth-first search through the kota, kecamatan and kelurahan lists. A region with the right
    // id but without the requested list does not stop the search; it goes on into children and
    // later siblings.
    for (const Json &region : regions) {
        if (region.value("id", std::string()) == id && region.contains(childKey)) {
            return &region[childKey];
        }
        for (const char *key : {"kota", "kecamatan", "kelurahan"}) {
            if (region.contains(key)) {
                if (const Json *found = regionsBelow(region[key], id, childKey)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

// m_state and m_bookFiles are built from m_catalog, so m_catalog has to be constructed before
// them. Members are built in their declaration order, not in the order written here.
DemoService::DemoService(ServiceOptions options)
    : m_options(std::move(options))
    , m_catalog(m_options.catalogFolder)
    , m_state(m_options.stateFolder, m_catalog.accounts())
    , m_bookFiles(m_catalog)
    , m_versionCode(m_options.versionCode)
    , m_versionUrl(m_options.versionUrl)
{
    // TLS is used only when both a certificate and a key are given.
    if (!m_options.certificateFile.empty() && !m_options.privateKeyFile.empty()) {
        m_server =
            std::make_unique<httplib::SSLServer>(m_options.certificateFile.c_str(), m_options.privateKeyFile.c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    installRoutes();
}

DemoService::~DemoService()
{
    stop();
}

bool DemoService::start(int port)
{
    // An SSL server whose certificate or key failed to load reports itself invalid and is never
    // bound.
    if (!m_server->is_valid()) {
        return false;
    }
    // Only the loopback address is bound. Port 0 lets the system choose, and the chosen port
    // becomes m_port. A failed bind on a given port gives -1.
    m_port =
        port == 0 ? m_server->bind_to_any_port("127.0.0.1") : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0) {
        return false;
    }
    // The socket already listens after binding: connections made before the thread runs just queue.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void DemoService::stop()
{
    // The guard makes stop harmless before start or when called twice. Stopping the server makes
    // listen return, so the join cannot wait forever.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string DemoService::baseUrl() const
{
    const bool tls = !m_options.certificateFile.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void DemoService::setVersion(const std::string &code, const std::string &url)
{
    // The version is read by the checkAppVersion handler on server threads, so it is changed under
    // the same mutex.
    std::lock_guard lock(m_mutex);
    m_versionCode = code;
    m_versionUrl = url;
}

std::vector<RecordedRequest> DemoService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void DemoService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void DemoService::record(const httplib::Request &request)
{
    // Admin calls are kept out of the log, so inspecting the log does not change it.
    if (request.path.starts_with("/__admin/")) {
        return;
    }
    std::lock_guard lock(m_mutex);
    // Bounded, so a long demo run does not grow without end.
    constexpr size_t kKeep = 10000;
    // When the log reaches 10000 entries, the oldest 5000 are dropped before the new entry is
    // added.
    if (m_requests.size() >= kKeep) {
        m_requests.erase(m_requests.begin(), m_requests.begin() + kKeep / 2);
    }
    // Bodies over 64 KiB are recorded as empty. The USERID and KEY headers are kept so callers can
    // check which session made the request.
    m_requests.push_back({request.method, request.path, request.body.size() > 65536 ? std::string() : request.body,
                          request.get_header_value("USERID"), request.get_header_value("KEY")});
}

void DemoService::send(const httplib::Request &request, httplib::Response &response, Json reply)
{
    if (request.method == "POST") {
        record(request);
    }
    // Without a fault for this path and user, this text is sent unchanged.
    std::string body = reply.dump();
    if (const auto fault = m_faults.find(request.path, request.get_header_value("USERID"))) {
        if (fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
        if (fault->status != 0) {
            response.status = fault->status;
        }
        if (fault->code) {
            reply["code"] = *fault->code;
        }
        if (fault->msg) {
            reply["msg"] = *fault->msg;
        }
        // A raw body replaces the whole reply. Otherwise the reply is serialised again with the
        // code and msg overrides. The named body modes below take precedence over both.
        body = fault->rawBody ? fault->rawBody->dump() : reply.dump();
        if (fault->body == "empty") {
            body.clear();
        } else if (fault->body == "blank") {
            body = " \r\n\t ";
        } else if (fault->body == "malformed") {
            body = "{\"code\": \"200\", \"data\": [";
        } else if (fault->body == "array") {
            body = "[{\"code\": \"200\"}]";
        }
        if (breaksDelivery(*fault)) {
            // The body moves into a shared buffer because the broken-delivery provider may run
            // after this function returns.
            sendBroken(response, std::make_shared<const std::string>(std::move(body)), kJsonType, *fault);
            return;
        }
    }
    response.set_content(body, kJsonType);
}

void DemoService::sendFile(const httplib::Request &request, httplib::Response &response,
                           std::shared_ptr<const std::string> content, const char *contentType)
{
    if (const auto fault = m_faults.find(request.path, request.get_header_value("USERID"))) {
        if (fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
        if (fault->status != 0) {
            response.status = fault->status;
        }
        // Fault handling runs in this order: a raw text fault replaces the file, "empty" sends
        // nothing, and "truncated" sends the first half with a matching shorter length. A reset or
        // drip then still applies to whatever content remains.
        if (fault->rawText) {
            // Shares the fault's bytes: the fault lives as long as the content does.
            content = std::shared_ptr<const std::string>(fault, &*fault->rawText);
        } else if (fault->body == "empty") {
            content = std::make_shared<const std::string>();
        } else if (fault->body == "truncated") {
            content = std::make_shared<const std::string>(content->substr(0, content->size() / 2));
        }
        if (breaksDelivery(*fault)) {
            sendBroken(response, content, contentType, *fault);
            return;
        }
    }
    // An empty body is set directly, so the provider below only ever runs on a buffer with bytes
    // in it.
    if (content->empty()) {
        response.set_content(std::string(), contentType);
        return;
    }
    // Streams from the shared buffer, so a cached PDF is not copied for each request. Each call
    // writes at most the bytes left after offset.
    response.set_content_provider(content->size(), contentType,
                                  [content](size_t offset, size_t length, httplib::DataSink &sink) {
                                      sink.write(content->data() + offset, std::min(length, content->size() - offset));
                                      return true;
                                  });
}

void DemoService::route(const char *method, const std::string &pattern, Handler handler)
{
    auto wrapped = [this, handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
        Json reply;
        // An "unprocessed" fault answers before the handler runs, so the request changes no state
        // (no loan opened, no view recorded). The failure still passes through send, where the
        // same fault's other settings apply.
        if (const auto fault = m_faults.find(request.path, request.get_header_value("USERID"));
            fault && fault->unprocessed) {
            send(request, response, failure("Layanan sedang tidak tersedia"));
            return;
        }
        try {
            reply = handler(request);
        } catch (const BadRequest &error) {
            reply = failure(error.what());
        } catch (const std::exception &error) {
            reply = failure(std::string("Kesalahan layanan: ") + error.what());
        }
        send(request, response, std::move(reply));
    };
    // Any method other than "GET" is registered as POST.
    if (std::string_view(method) == "GET") {
        m_server->Get(pattern, wrapped);
    } else {
        m_server->Post(pattern, wrapped);
    }
}

void DemoService::memberRoute(const char *method, const std::string &pattern, MemberHandler handler)
{
    route(method, pattern, [this, handler = std::move(handler)](const httplib::Request &request) {
        const std::string userId = request.get_header_value("USERID");
        // An invalid or missing session ends with "Auth Failed" before the handler runs. The
        // handler receives the user id from the USERID header.
        if (!m_state.sessionValid(userId, request.get_header_value("KEY"))) {
            return failure("Auth Failed");
        }
        return handler(request, userId);
    });
}

std::string DemoService::stock(const Json &book) const
{
    // Available copies are stok minus open loans, never below zero. For example, stok "3" with 5
    // open loans gives "0". A missing stok counts as "0", and a non-numeric one throws.
    const int owned = std::stoi(book.value("stok", std::string("0")));
    return std::to_string(std::max(0, owned - m_state.openLoans(book["id_konten"])));
}

Json DemoService::bookListItem(const Json &book) const
{
    return Json{{"id_konten", book["id_konten"]},  {"img", book["img"]},  {"judul", book["judul"]},
                {"penulis", book["penulis"]},      {"stok", stock(book)}, {"qty", book["qty"]},
                {"nilai_rate", book["nilai_rate"]}};
}

Json DemoService::chartItem(const Json &book) const
{
    Json item = bookListItem(book);
    item["penerbit"] = book["penerbit"];
    item["isbn"] = book["isbn"];
    item["sinopsis"] = book["sinopsis"];
    return item;
}

Json DemoService::page(const std::vector<const Json *> &books, int pageNumber, bool chart) const
{
    Json data = Json::array();
    // Page numbers are one-based, and 0 or a negative number is treated as page 1. Page 3 covers
    // items 20 to 29, and a page past the end is empty.
    const size_t first = size_t(std::max(0, pageNumber - 1)) * kPageSize;
    for (size_t i = first; i < books.size() && i < first + kPageSize; ++i) {
        data.push_back(chart ? chartItem(*books[i]) : bookListItem(*books[i]));
    }
    return data;
}

void DemoService::installRoutes()
{
    httplib::Server &server = *m_server;
    // Raises the request size limit to 64 MiB.
    server.set_payload_max_length(64 * 1024 * 1024);
    // Headers and body go out in separate writes: without this, delayed acknowledgements add 40 ms to
    // every keep-alive reply.
    server.set_tcp_nodelay(true);
    server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        // A POST body is read only after this point: those requests are recorded when answered.
        if (request.method != "POST") {
            record(request);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Covers the raw routes, such as an admin body that does not parse, since wrapped routes catch
    // their own exceptions. The status is forced to 200 and the message goes in the usual failure
    // envelope; anything not derived from std::exception reads "internal error".
    server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr error) {
        std::string what = "internal error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        response.status = 200;
        response.set_content(failure(what).dump(), kJsonType);
    });
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        // Only empty error bodies are filled. A 404 from a file route becomes
        // {"code":"500","msg":"HTTP 404"} and keeps status 404.
        if (response.body.empty()) {
            response.set_content(failure("HTTP " + std::to_string(response.status)).dump(), kJsonType);
        }
    });
    installCatalogueRoutes();
    installReadingRoutes();
    installAccountRoutes();
    installFileRoutes();
    installAdminRoutes();
}

void DemoService::installCatalogueRoutes()
{
    route("POST", "/api/wl/checkAppVersion", [this](const httplib::Request &request) {
        // All three parameters must be present, but their values are not compared. The reply
        // depends only on the stored version code: "200" means up to date, "300" means an update
        // is available at the stored url, and any other code means unsupported.
        field(request, "kode");
        field(request, "os");
        field(request, "versi");
        std::lock_guard lock(m_mutex);
        Json reply{{"code", m_versionCode}};
        if (m_versionCode == "200") {
            reply["msg"] = "Versi aplikasi sudah yang terbaru";
        } else if (m_versionCode == "300") {
            reply["msg"] = "Update baru telah tersedia";
            reply["url"] = m_versionUrl;
        } else {
            reply["msg"] = "Versi aplikasi ini tidak lagi didukung. Silakan hubungi perpustakaan.";
        }
        return reply;
    });
    route("GET", "/api/wl/mitra", [this](const httplib::Request &) {
        Json reply = success();
        // Settings are the only catalogue data here passed through withBase, so their {BASE}
        // markers point at this server.
        reply["data"] = withBase(m_catalog.settings(), baseUrl());
        return reply;
    });
    memberRoute("GET", "/api/wl/listBanner", [this](const httplib::Request &, const std::string &) {
        Json reply = success();
        reply["data"] = m_catalog.banners();
        return reply;
    });
    memberRoute("GET", "/api/wl/menu", [this](const httplib::Request &, const std::string &) {
        Json reply = success();
        reply["data_departemen"] = m_catalog.departments();
        return reply;
    });
    memberRoute("POST", "/api/wl/listHomepage", [this](const httplib::Request &request, const std::string &) {
        const int pageNumber = number(request, "page");
        const int limit = number(request, "limit");
        const Json &sections = m_catalog.sections();
        Json data = Json::array();
        // Pages by the limit sent rather than kPageSize. Page 2 with limit 3 covers sections 3 to
        // 5, and a limit of 0 or less gives no rows. "count" is the number of all sections, while
        // "total" is the number returned on this page.
        const size_t first = size_t(std::max(0, pageNumber - 1)) * size_t(std::max(0, limit));
        for (size_t i = first; i < sections.size() && i < first + size_t(std::max(0, limit)); ++i) {
            Json rows = Json::array();
            for (const Json &id : sections[i]["books"]) {
                // Section entries whose book id is not in the catalogue are skipped.
                if (const Json *book = m_catalog.book(id)) {
                    rows.push_back(bookListItem(*book));
                }
            }
            data.push_back(
                {{"id", sections[i]["id"]}, {"judul_section", sections[i]["judul_section"]}, {"rows", rows}});
        }
        Json reply = success();
        reply["count"] = sections.size();
        reply["total"] = data.size();
        reply["data"] = std::move(data);
        return reply;
    });
    memberRoute("POST", "/api/wl/listHomepageDetail", [this](const httplib::Request &request, const std::string &) {
        const std::string id = field(request, "id_homepage");
        // page must be sent, but the whole section is returned.
        field(request, "page");
        for (const Json &section : m_catalog.sections()) {
            if (section["id"] == id) {
                Json reply = success();
                reply["data"] = Json::array();
                for (const Json &bookId : section["books"]) {
                    if (const Json *book = m_catalog.book(bookId)) {
                        reply["data"].push_back(bookListItem(*book));
                    }
                }
                return reply;
            }
        }
        return failure("Section tidak ditemukan");
    });
    // Builds a member handler that lists the books of one department whose bookField equals the
    // request's idField.
    const auto listing = [this](const char *idField, const char *bookField) {
        return [this, idField, bookField](const httplib::Request &request, const std::string &) {
            const std::string dept = field(request, "id_dept");
            const std::string id = field(request, idField);
            Json reply = success();
            reply["data"] = Json::array();
            for (const Json &book : m_catalog.books()) {
                if (book["id_dept"] == dept && book[bookField] == id) {
                    reply["data"].push_back(bookListItem(book));
                }
            }
            return reply;
        };
    };
    memberRoute("POST", "/api/wl/listContentCategory", listing("id_kategori", "id_kategori"));
    memberRoute("POST", "/api/wl/listContentSubCategory", listing("id_sub_kategori", "id_sub_kategori"));

    // Builds a member handler from an ordering function of the user id. The result is one page of
    // chart items, and "total" counts only that page.
    const auto chart = [this](std::function<std::vector<const Json *>(const std::string &)> order) {
        return [this, order](const httplib::Request &request, const std::string &userId) {
            const Json data = page(order(userId), number(request, "page"), true);
            Json reply = success();
            reply["total"] = data.size();
            reply["data"] = data;
            return reply;
        };
    };
    memberRoute("POST", "/api/wl/listTopRead", chart([this](const std::string &) {
                    std::vector<const Json *> books;
                    for (const Json &book : m_catalog.books()) {
                        books.push_back(&book);
                    }
                    // Highest nilai_rate first. The sort is stable, so books with equal ratings
                    // keep catalogue order. A rating that is not a numeric string throws and
                    // becomes a failure reply.
                    std::stable_sort(books.begin(), books.end(), [](const Json *a, const Json *b) {
                        return std::stoi((*a)["nilai_rate"].get<std::string>()) >
                               std::stoi((*b)["nilai_rate"].get<std::string>());
                    });
                    return books;
                }));
    const auto recent = [this](std::vector<std::string> ids) {
        std::vector<const Json *> books;
        // Keeps the order the state gives and drops ids no longer in the catalogue.
        for (const std::string &id : ids) {
            if (const Json *book = m_catalog.book(id)) {
                books.push_back(book);
            }
        }
        return books;
    };
    memberRoute("POST", "/api/wl/listLastRead",
                chart([this, recent](const std::string &userId) { return recent(m_state.lastRead(userId)); }));
    memberRoute("POST", "/api/wl/listLastView",
                chart([this, recent](const std::string &userId) { return recent(m_state.lastViewed(userId)); }));

    memberRoute("POST", "/api/wl/detailKonten", [this](const httplib::Request &request, const std::string &userId) {
        const Json *book = m_catalog.book(field(request, "id_konten"));
        if (!book) {
            return failure("Buku tidak ditemukan");
        }
        // Viewing details records a view, which is what feeds listLastView.
        m_state.recordView(userId, (*book)["id_konten"]);
        Json data{{"id", (*book)["id_konten"]}};
        for (const char *name : {"kode", "judul", "tahun_terbit", "penulis", "penerbit", "isbn", "kategori", "dept",
                                 "qty", "sinopsis", "nama_pc_file", "halaman_romawi", "halaman_total", "mla_style",
                                 "chicago_style", "turabian_style", "apa_style", "harvard_style", "ieee_style"}) {
            data[name] = (*book)[name];
        }
        data["stok"] = stock(*book);
        data["cover_file"] = baseUrl() + "/prod/img/cover/" + (*book)["img"].get<std::string>();
        Json reply = success();
        reply["data"] = std::move(data);
        return reply;
    });
    memberRoute("POST", "/api/wl/searching", [this](const httplib::Request &request, const std::string &) {
        const std::string keyword = field(request, "keyword");
        const std::string searchField = field(request, "field");
        const int pageNumber = number(request, "page");
        std::vector<const Json *> matches;
        for (const Json &book : m_catalog.books()) {
            const auto has = [&](const char *member) { return containsFolded(book[member], keyword); };
            // "Penulis", "Penerbit" and "ISBN" each search one field. Any other value searches
            // title, author, publisher and ISBN together.
            const bool match = searchField == "Penulis"    ? has("penulis")
                               : searchField == "Penerbit" ? has("penerbit")
                               : searchField == "ISBN"
                                   ? has("isbn")
                                   : has("judul") || has("penulis") || has("penerbit") || has("isbn");
            if (match) {
                matches.push_back(&book);
            }
        }
        Json reply = success();
        reply["total_rows"] = matches.size();
        reply["data"] = page(matches, pageNumber, false);
        return reply;
    });
    memberRoute("POST", "/api/wl/searchingKalimat", [this](const httplib::Request &request, const std::string &) {
        const std::string keyword = field(request, "keyword");
        const int pageNumber = number(request, "page");
        Json matches = Json::array();
        // Generates the text of every page of every book on each call, so the work grows with the
        // catalogue's total page count. "halaman" is the one-based page number and "hal_idx" the
        // zero-based index.
        if (!keyword.empty()) {
            for (const Json &book : m_catalog.books()) {
                for (int index = 0; index < DemoCatalog::pageCount(book); ++index) {
                    const std::string text = m_catalog.pageText(book, index);
                    if (containsFolded(text, keyword)) {
                        matches.push_back({{"id", book["id_konten"]},
                                           {"img", book["img"]},
                                           {"judul", book["judul"]},
                                           {"halaman", std::to_string(index + 1)},
                                           {"hal_txt", text},
                                           {"hal_idx", std::to_string(index)}});
                    }
                }
            }
        }
        Json reply = success();
        reply["total_rows"] = matches.size();
        reply["data"] = Json::array();
        const size_t first = size_t(std::max(0, pageNumber - 1)) * kPageSize;
        for (size_t i = first; i < matches.size() && i < first + kPageSize; ++i) {
            reply["data"].push_back(matches[i]);
        }
        return reply;
    });
}

void DemoService::installReadingRoutes()
{
    memberRoute("POST", "/api/wl/requestBaca", [this](const httplib::Request &request, const std::string &userId) {
        const Json *book = m_catalog.book(field(request, "id_konten"));
        if (!book) {
            return failure("Buku tidak ditemukan");
        }
        const std::string bookId = (*book)["id_konten"];
        // The open-loan check comes before the stock check. A member who holds the last copy is
        // told it is already borrowed, not that stock is exhausted.
        if (m_state.hasOpenLoan(userId, bookId)) {
            return failure("Buku ini sedang anda pinjam");
        }
        if (stock(*book) == "0") {
            return failure("Maaf, stok buku sedang habis. Silakan coba lagi nanti.");
        }
        const std::string loanId = m_state.openLoan(userId, bookId);
        Json reply = success("Selamat membaca");
        reply["id_baca"] = loanId;
        reply["page_index"] = m_state.savedPage(userId, bookId);
        // The annotation URL has the user-book form that the fileAnotasi route matches; the string
        // "0" means nothing has been saved.
        reply["file_anotasi"] = m_state.annotation(userId, bookId)
                                    ? baseUrl() + "/api/wl/fileAnotasi/" + userId + "-" + bookId + ".json"
                                    : std::string("0");
        reply["rate"] = std::stoi((*book)["nilai_rate"].get<std::string>());
        return reply;
    });
    memberRoute("POST", "/api/wl/bookReturn", [this](const httplib::Request &request, const std::string &userId) {
        const std::string bookId = field(request, "id_konten");
        const std::string loanId = field(request, "id_baca");
        const int pageIndex = number(request, "page_index");
        // The page index is passed along when the loan closes. It is what requestBaca later
        // returns as page_index.
        if (!m_state.closeLoan(userId, loanId, bookId, pageIndex)) {
            return failure("Peminjaman tidak ditemukan");
        }
        return success("Buku telah dikembalikan ke rak");
    });
    const auto document = [](const httplib::Request &request) {
        // Parsing with exceptions off yields a discarded value on bad JSON. The discarded value is
        // not an object, so it is rejected by the same check.
        Json parsed = Json::parse(request.body, nullptr, false);
        if (!parsed.is_object() || !parsed.contains("id_konten") || !parsed["id_konten"].is_string() ||
            !parsed.contains("data") || !parsed["data"].is_array()) {
            throw BadRequest("Dokumen harus berupa objek JSON dengan id_konten dan data");
        }
        return parsed;
    };
    memberRoute("POST", "/api/wl/saveAnotasi",
                [this, document](const httplib::Request &request, const std::string &userId) {
                    const Json parsed = document(request);
                    m_state.saveAnnotation(userId, parsed["id_konten"], parsed);
                    return success("Anotasi tersimpan");
                });
    memberRoute("POST", "/api/wl/copyText",
                [this, document](const httplib::Request &request, const std::string &userId) {
                    m_state.recordCopy(userId, document(request));
                    return success();
                });
    memberRoute("POST", "/api/wl/updateReadStatus", [this](const httplib::Request &request, const std::string &userId) {
        m_state.recordStatus(userId, field(request, "id_baca"), field(request, "status"));
        return success();
    });
    m_server->Get(R"(/api/wl/fileAnotasi/([0-9]+)-([0-9]+)\.json)",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      const std::string userId = request.matches[1];
                      // The user id in the path must match the USERID header and hold a valid
                      // session, so one member cannot fetch another's annotations.
                      if (request.get_header_value("USERID") != userId ||
                          !m_state.sessionValid(userId, request.get_header_value("KEY"))) {
                          send(request, response, failure("Auth Failed"));
                          return;
                      }
                      const auto saved = m_state.annotation(userId, request.matches[2]);
                      if (!saved) {
                          response.status = 404;
                          return;
                      }
                      // Served through sendFile, so file faults such as truncation apply. The JSON
                      // is indented by 2.
                      sendFile(request, response, std::make_shared<const std::string>(saved->dump(2)), kJsonType);
                  });
}

void DemoService::installAccountRoutes()
{
    route("POST", "/api/wl/executeLogin", [this](const httplib::Request &request) {
        const std::string user = field(request, "user");
        const std::string pass = field(request, "pass");
        const std::string uuid = field(request, "uuid");
        // An unknown user and a wrong password get the same failure.
        const auto account = m_state.account(user);
        if (!account || account->value("password", std::string()) != pass) {
            return failure("Email atau kata sandi salah");
        }
        const std::string userId = (*account)["id_user"];
        Json reply = success("Login berhasil");
        reply["data"] = {{"nama", (*account)["nama"]},
                         {"username", (*account)["username"]},
                         {"level", (*account)["level"]},
                         {"tgl_berakhir", (*account)["tgl_berakhir"]},
                         {"token", m_state.signIn(userId, uuid)},
                         {"photo", withBase((*account)["photo"], baseUrl())},
                         {"id_user", userId}};
        return reply;
    });
    memberRoute("POST", "/api/wl/executeLogout", [this](const httplib::Request &request, const std::string &userId) {
        // The id_user parameter must name the signed-in user.
        if (field(request, "id_user") != userId) {
            return failure("Pengguna tidak sesuai");
        }
        m_state.signOut(userId);
        return success("Logout berhasil");
    });
    route("POST", "/api/wl/forgotPassword", [this](const httplib::Request &request) {
        // Only checks that the account exists before replying with success.
        if (!m_state.account(field(request, "username"))) {
            return failure("E-mail tidak terdaftar");
        }
        return success("Link untuk mengatur ulang kata sandi telah dikirim ke e-mail anda");
    });
    route("POST", "/api/wl/executeRegistration", [this](const httplib::Request &request) {
        // Expects a multipart form with three files: the data part must be a JSON object with a
        // non-empty username, and a second registration of the same account fails.
        if (!request.has_file("data") || !request.has_file("foto_identitas") || !request.has_file("photo")) {
            return failure("Data registrasi tidak lengkap");
        }
        const Json record = Json::parse(request.get_file_value("data").content, nullptr, false);
        if (!record.is_object() || record.value("username", std::string()).empty()) {
            return failure("Data registrasi tidak valid");
        }
        if (!m_state.registerAccount(record)) {
            return failure("E-mail sudah terdaftar");
        }
        return success("Registrasi berhasil");
    });
    // A region list: the provinces, or the regions directly below the one whose id is in the address.
    const auto regionList = [](const Json &regions) {
        Json reply = success();
        reply["data"] = Json::array();
        for (const Json &region : regions) {
            reply["data"].push_back({{"id", region["id"]}, {"nama", region["nama"]}});
        }
        return reply;
    };
    route("GET", "/api/generic/provinsi",
          [this, regionList](const httplib::Request &) { return regionList(m_catalog.regions()["provinsi"]); });
    for (const char *level : {"kota", "kecamatan", "kelurahan"}) {
        // Adds /api/generic/kota/{id}, /kecamatan/{id} and /kelurahan/{id}. Each searches the
        // whole tree from the provinces for the region with that id.
        route("GET", std::string("/api/generic/") + level + "/([0-9]+)",
              [this, regionList, level](const httplib::Request &request) {
                  const Json *below = regionsBelow(m_catalog.regions()["provinsi"], request.matches[1], level);
                  return below ? regionList(*below) : failure("Wilayah tidak ditemukan");
              });
    }
}

void DemoService::installFileRoutes()
{
    httplib::Server &server = *m_server;
    // Logos are drawn from the file name alone, with a fixed caption, so any matching name gets an
    // image.
    server.Get(R"(/prod/img/logo/([A-Za-z0-9._-]+\.png))",
               [](const httplib::Request &request, httplib::Response &response) {
                   response.set_content(logoPng(request.matches[1], "Lembara"), "image/png");
               });
    server.Get(
        R"(/prod/img/cover/([A-Za-z0-9._-]+))", [this](const httplib::Request &request, httplib::Response &response) {
            // Covers are found by their "img" file name. A name no book uses gets a 404 with the
            // error handler's body.
            const Json *book = m_catalog.bookByCover(request.matches[1]);
            if (!book) {
                response.status = 404;
                return;
            }
            response.set_content(coverPng((*book)["id_konten"], (*book)["judul"], (*book)["penulis"]), "image/png");
        });
    server.Get(R"(/prod/img/banner/([A-Za-z0-9._-]+))",
               [](const httplib::Request &request, httplib::Response &response) {
                   response.set_content(bannerPng(request.matches[1]), "image/png");
               });
    server.Get(R"(/pc/orv/([A-Za-z0-9._-]+))", [this](const httplib::Request &request, httplib::Response &response) {
        const Json *book = m_catalog.bookByFile(request.matches[1]);
        if (!book) {
            response.status = 404;
            return;
        }
        // PDFs come from the per-book cache and go through sendFile, so file faults apply to them.
        sendFile(request, response, m_bookFiles.pdf(*book), "application/pdf");
    });
}

void DemoService::installAdminRoutes()
{
    httplib::Server &server = *m_server;
    server.Post("/__admin/fault", [this](const httplib::Request &request, httplib::Response &response) {
        // A body that does not parse, or lacks a path, throws and is answered by the exception
        // handler. Otherwise the fault is stored for that path.
        const Json spec = Json::parse(request.body);
        m_faults.set(spec.at("path").get<std::string>(), FaultTable::fromJson(spec));
        response.set_content(success().dump(), kJsonType);
    });
    server.Post("/__admin/clear", [this](const httplib::Request &, httplib::Response &response) {
        // Clears both the fault table and the request log.
        m_faults.clear();
        clearRequests();
        response.set_content(success().dump(), kJsonType);
    });
    server.Post("/__admin/version", [this](const httplib::Request &request, httplib::Response &response) {
        const Json spec = Json::parse(request.body);
        // A missing code resets the version to "200" (up to date), and a missing url gives an
        // empty one.
        setVersion(spec.value("code", std::string("200")), spec.value("url", std::string()));
        response.set_content(success().dump(), kJsonType);
    });
    server.Get("/__admin/requests", [this](const httplib::Request &, httplib::Response &response) {
        Json list = Json::array();
        for (const RecordedRequest &recorded : requests()) {
            list.push_back({{"method", recorded.method},
                            {"path", recorded.path},
                            {"body", recorded.body},
                            {"userid", recorded.userId}});
        }
        response.set_content(list.dump(), kJsonType);
    });
    server.Get("/__admin/state", [this](const httplib::Request &, httplib::Response &response) {
        // Indented by 1 so the snapshot reads easily.
        response.set_content(m_state.snapshot().dump(1), kJsonType);
    });
}

} // namespace enarvi::demo
