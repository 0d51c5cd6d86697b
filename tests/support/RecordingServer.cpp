/*
 * Runs a small single-threaded HTTP/1.1 server on loopback for tests. The constructor binds a
 * listener on a port the kernel picks and starts a thread that takes one connection at a time: it
 * reads the head and body, records the request and writes a scripted reply. The reply scripts and
 * the recorded requests are shared between the test thread and the server thread under one mutex.
 * m_stopping is an atomic the destructor sets to end the accept loop and any delay, silence or
 * drip in progress. A queued one-shot reply takes precedence over the standing reply for the next
 * request only.
 */
#include "RecordingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace enarvi::test {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Port 0 lets the kernel choose a free port, and getsockname reads back which one was given.
// SO_REUSEADDR lets a port that was just closed be bound again.
int listenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Returns true only when poll reports the descriptor ready; a timeout (0) and an error (-1) both
// give false.
bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

} // namespace

// Names are compared case-insensitively and the first match wins. A missing header gives an empty
// string, which handle() reads as a Content-Length of zero.
std::string WireRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (lower(key) == lower(name)) {
            return value;
        }
    }
    return {};
}

// Only lowercased names are compared against the list; each remaining header keeps its original
// spelling and order.
std::vector<std::string> WireRequest::customHeaderNames() const
{
    static const std::vector<std::string> transport = {"host",       "accept",     "content-length",  "content-type",
                                                       "user-agent", "connection", "accept-encoding", "expect"};
    std::vector<std::string> names;
    for (const auto &header : headers) {
        if (std::find(transport.begin(), transport.end(), lower(header.first)) == transport.end()) {
            names.push_back(header.first);
        }
    }
    return names;
}

RecordingServer::RecordingServer()
{
    m_listener = listenOnLoopback(&m_port);
    m_thread = std::thread([this] { serve(); });
}

RecordingServer::~RecordingServer()
{
    // The flag is set before shutdown so the serve loop sees it once poll wakes it or its 50 ms
    // wait runs out. Join comes before close so the thread never polls a closed descriptor.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

void RecordingServer::respondWith(WireResponse response)
{
    std::lock_guard lock(m_mutex);
    m_response = std::move(response);
}

void RecordingServer::respondOnceWith(WireResponse response)
{
    std::lock_guard lock(m_mutex);
    // A one-shot reply that has not been used yet is overwritten; only one is held at a time.
    m_once = std::move(response);
}

std::vector<WireRequest> RecordingServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

WireRequest RecordingServer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? WireRequest{} : m_requests.back();
}

void RecordingServer::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void RecordingServer::serve()
{
    while (!m_stopping) {
        // The 50 ms poll bounds how long a stop request can go unnoticed while no client connects.
        if (!waitReadable(m_listener, 50)) {
            continue;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            // A failed accept, including one after shutdown, is skipped and the stop flag is
            // checked again.
            continue;
        }
        // Connections are served strictly one after another, so a delayed, silent or dripping
        // reply holds back every later client.
        handle(client);
        ::close(client);
    }
}

void RecordingServer::handle(int client)
{
    std::string data;
    char buffer[8192];
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the head. If the client stays quiet for 5 seconds or
    // closes the connection, the request is dropped without being recorded.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!waitReadable(client, 5000)) {
            return;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        data.append(buffer, size_t(n));
    }

    WireRequest request;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    // For "GET /api/x HTTP/1.1", firstSpace is 3 and secondSpace is 10, which gives method "GET",
    // target "/api/x" (length 10 - 3 - 1 = 6) and version "HTTP/1.1".
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.version = secondSpace == std::string::npos ? std::string() : requestLine.substr(secondSpace + 1);
    // Header lines start after the request line's CRLF; a head that holds only a request line
    // yields no headers.
    size_t lineStart = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (lineStart < head.size()) {
        lineEnd = head.find("\r\n", lineStart);
        const std::string line =
            head.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        const size_t colon = line.find(':');
        std::string value = line.substr(colon + 1);
        // Leading spaces after the colon are stripped and trailing ones kept, so "Host:  a " gives
        // "a ".
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
        lineStart = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    }
    const std::string lengthText = request.header("Content-Length");
    const size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
    // Bytes that arrived together with the head already belong to the body. The loop then fetches
    // only the rest and stops at Content-Length or after 5 seconds of silence, keeping whatever it
    // has.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
        if (!waitReadable(client, 5000)) {
            break;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.body.append(buffer, size_t(n));
    }

    WireResponse response;
    {
        std::lock_guard lock(m_mutex);
        // The request is recorded before any reply is sent, so a test sees it even when the reply
        // is delayed or never comes.
        m_requests.push_back(request);
        // std::exchange empties m_once in the same locked step that reads it, so the one-shot
        // reply goes to exactly one request.
        response = m_once ? *std::exchange(m_once, std::nullopt) : m_response;
    }
    const auto deadline = std::chrono::steady_clock::now() + response.delay;
    // With silent set, the loop ends only when the server stops. Otherwise it waits out the delay
    // in 10 ms steps, so a 25 ms delay takes about 30 ms.
    while (!m_stopping && (response.silent || std::chrono::steady_clock::now() < deadline)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On stop nothing is sent, and serve() just closes the connection.
    if (m_stopping) {
        return;
    }
    // claimedLength replaces only the advertised length, so a reply can announce 1000 bytes and
    // then send a 30-byte body.
    const std::string statusAndHeaders =
        "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
        "\r\nContent-Type: " + response.contentType +
        "\r\nContent-Length: " + std::to_string(response.claimedLength.value_or(response.body.size())) +
        (response.location.empty() ? std::string() : "\r\nLocation: " + response.location) +
        "\r\nConnection: close\r\n\r\n";
    // send may write fewer bytes than asked, so it loops. MSG_NOSIGNAL turns a departed peer into
    // an error return instead of a SIGPIPE.
    const auto sendAll = [client](const char *data, size_t size) {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += size_t(n);
        }
        return true;
    };
    if (!sendAll(statusAndHeaders.data(), statusAndHeaders.size())) {
        return;
    }
    if (response.resetAfter) {
        // min keeps the count within the body; a resetAfter of 0 sends only the head before the
        // reset.
        sendAll(response.body.data(), std::min(*response.resetAfter, response.body.size()));
        // A zero linger time makes close() send a reset instead of an orderly end.
        linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    // Each byte is sent on its own and followed by the pause, and a stop request ends the drip
    // between bytes.
    if (response.drip.count() > 0) {
        for (const char byte : response.body) {
            if (m_stopping || !sendAll(&byte, 1)) {
                return;
            }
            std::this_thread::sleep_for(response.drip);
        }
        return;
    }
    sendAll(response.body.data(), response.body.size());
}

// Binds a loopback port and closes it at once, so connections there are refused as long as nothing
// else takes the port.
int closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(&port);
    ::close(fd);
    return port;
}

} // namespace enarvi::test
