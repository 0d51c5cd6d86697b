#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace enarvi::demo {

// A misbehaviour the service shows for one path until it is cleared.
struct Fault
{
    int delayMs = 0;
    int status = 0; // HTTP status to answer with instead of 200 (0: keep)
    // JSON replies: "empty", "blank", "malformed", "array"; files: "empty", "truncated" (the first half);
    // both: "reset" (the whole length is promised, the connection drops halfway); "" keeps the content.
    std::string body;
    int dripMs = 0; // above 0: the body goes out one byte at a time, this many milliseconds apart
    // The request never reaches the library's logic (the service is down behind its front): nothing is
    // stored, and the reply is whatever the fault makes of a failure.
    bool unprocessed = false;
    std::optional<std::string> code;
    std::optional<std::string> msg;
    std::optional<nlohmann::json> rawBody; // exact JSON to send instead
    std::optional<std::string> rawText;    // exact bytes to send instead (text in the admin call)
    // Only requests made under this member's USERID meet the fault ("member" in the admin call).
    std::optional<std::string> member;
};

class FaultTable
{
public:
    void set(const std::string &path, Fault fault);
    void clear();
    // Shared, not copied: a fault may carry a whole book of bytes, and every request asks for it.
    // The fault a request to `path` made under `userId` meets, if any.
    std::shared_ptr<const Fault> find(const std::string &path, const std::string &userId = {}) const;

    static Fault fromJson(const nlohmann::json &spec);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Fault>> m_faults;
};

} // namespace enarvi::demo
