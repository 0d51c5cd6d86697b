#pragma once

#include "DemoCatalog.h"
#include "DemoPdf.h"
#include "DemoState.h"
#include "FaultInjection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace enarvi::demo {

struct ServiceOptions
{
    std::string catalogFolder = ENARVI_DEMO_CATALOG;
    std::string stateFolder; // empty: state lives in memory only
    std::string versionCode = "200";
    std::string versionUrl = "https://unduh.enarvi.id/enarvi-setup.exe";
    std::string certificateFile; // both set: serve HTTPS
    std::string privateKeyFile;
};

// One request as it reached the service, for tests that assert what the client sent.
struct RecordedRequest
{
    std::string method;
    std::string path;
    std::string body;
    // The session it came under (the USERID and KEY headers; empty when absent).
    std::string userId;
    std::string key;
    // When it was answered (for start-up timings).
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

// Plays the hosted library service on 127.0.0.1 only.
class DemoService
{
public:
    explicit DemoService(ServiceOptions options = {});
    ~DemoService();
    DemoService(const DemoService &) = delete;
    DemoService &operator=(const DemoService &) = delete;

    // Binds to 127.0.0.1 (port 0 picks a free one) and serves on a thread of its own.
    bool start(int port = 0);
    void stop();
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string baseUrl() const;

    void setVersion(const std::string &code, const std::string &url);
    FaultTable &faults() { return m_faults; }
    [[nodiscard]] const DemoCatalog &catalog() const { return m_catalog; }
    [[nodiscard]] DemoState &state() { return m_state; }
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    using Handler = std::function<Json(const httplib::Request &)>;
    using MemberHandler = std::function<Json(const httplib::Request &, const std::string &userId)>;

    void installRoutes();
    void installCatalogueRoutes();
    void installReadingRoutes();
    void installAccountRoutes();
    void installFileRoutes();
    void installAdminRoutes();
    // A reply route; a member route answers "Auth Failed" unless the session headers are valid.
    void route(const char *method, const std::string &pattern, Handler handler);
    void memberRoute(const char *method, const std::string &pattern, MemberHandler handler);
    void send(const httplib::Request &request, httplib::Response &response, Json reply);
    // A file's bytes, with the path's fault applied; copied only when a fault asks for it.
    void sendFile(const httplib::Request &request, httplib::Response &response,
                  std::shared_ptr<const std::string> content, const char *contentType);
    void record(const httplib::Request &request);

    [[nodiscard]] Json bookListItem(const Json &book) const;
    [[nodiscard]] Json chartItem(const Json &book) const;
    [[nodiscard]] Json page(const std::vector<const Json *> &books, int pageNumber, bool chart) const;
    [[nodiscard]] std::string stock(const Json &book) const;

    ServiceOptions m_options;
    DemoCatalog m_catalog;
    DemoState m_state;
    BookFiles m_bookFiles;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    FaultTable m_faults;

    mutable std::mutex m_mutex;
    std::string m_versionCode;
    std::string m_versionUrl;
    std::vector<RecordedRequest> m_requests;
};

} // namespace enarvi::demo
