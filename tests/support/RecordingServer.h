#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace enarvi::test {

// A request exactly as it arrived on the wire, headers in their order.
struct WireRequest
{
    std::string method;
    std::string target;
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    [[nodiscard]] std::string header(const std::string &name) const;
    // The headers other than the ones any HTTP client adds by itself (Host, Accept, length, type, …).
    [[nodiscard]] std::vector<std::string> customHeaderNames() const;
};

// What the server answers to every request until told otherwise.
struct WireResponse
{
    int status = 200;
    std::string reason = "OK";
    std::string body = R"({"code":"200","msg":"OK"})";
    std::string contentType = "application/json";
    // Silence before the answer; with `silent` the server never answers at all (until stopped).
    std::chrono::milliseconds delay{0};
    bool silent = false;
    // Sends the body one byte at a time with this pause between bytes.
    std::chrono::milliseconds drip{0};
    // Sends the headers and this many body bytes, then resets the connection.
    std::optional<size_t> resetAfter;
    // A Location header (redirects).
    std::string location;
    // A Content-Length other than the body's own (a reply that claims more than it sends).
    std::optional<unsigned long long> claimedLength;
};

// A real HTTP/1.1 server on 127.0.0.1 that records every request as raw as it came.
class RecordingServer final
{
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer &) = delete;
    RecordingServer &operator=(const RecordingServer &) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void respondWith(WireResponse response);
    // The next request gets this answer once; later ones the usual one.
    void respondOnceWith(WireResponse response);
    [[nodiscard]] std::vector<WireRequest> requests() const;
    [[nodiscard]] WireRequest lastRequest() const;
    void clear();

private:
    void serve();
    void handle(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic_bool m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    WireResponse m_response;
    std::optional<WireResponse> m_once;
    std::vector<WireRequest> m_requests;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace enarvi::test
