/*
 * Keeps the demo service's per-user state in one JSON object: sessions, loans, saved pages,
 * annotations, copies, statuses, recent read and viewed lists, and registered accounts. The
 * constructor starts from a fixed empty shape and, given a folder, overlays the top-level keys of
 * a saved state.json. Each mutating method takes m_mutex, changes the object and calls save(),
 * which rewrites the whole file. save() and pushRecent rely on their caller already holding that
 * lock.
 */
#include "DemoState.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace enarvi::demo {
namespace {

// The engine is static and shared by every DemoState, so its own mutex serialises draws; the
// result is 32 hex digits.
std::string randomToken()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) {
        token += digits[engine() % 16];
    }
    return token;
}

Json emptyState()
{
    // Every key the other methods index exists from the start; next_loan begins at 7001, so the
    // first loan id is "7001".
    return Json{{"sessions", Json::object()}, {"loans", Json::array()},        {"next_loan", 7001},
                {"pages", Json::object()},    {"annotations", Json::object()}, {"copies", Json::array()},
                {"statuses", Json::array()},  {"read", Json::object()},        {"viewed", Json::object()},
                {"accounts", Json::array()}};
}

std::string key(const std::string &userId, const std::string &bookId)
{
    return userId + "/" + bookId;
}

} // namespace

DemoState::DemoState(std::string folder, Json catalogueAccounts)
    : m_catalogueAccounts(std::move(catalogueAccounts))
    , m_state(emptyState())
{
    // With no folder m_file stays empty, so save() returns at once and nothing is ever written.
    if (folder.empty()) {
        return;
    }
    std::filesystem::create_directories(folder);
    m_file = folder + "/state.json";
    std::ifstream file(m_file);
    if (file) {
        // Parsing with exceptions off turns a corrupt file into a non-object, which is ignored and
        // leaves the empty state in place.
        Json loaded = Json::parse(file, nullptr, false);
        if (loaded.is_object()) {
            // Overlaying key by key keeps the empty defaults for any key the saved file lacks.
            for (auto &[name, value] : loaded.items()) {
                m_state[name] = value;
            }
        }
    }
}

// Runs under the caller's lock and rewrites the whole state, indented by one space.
void DemoState::save() const
{
    if (m_file.empty()) {
        return;
    }
    // Writing a side file and renaming it over state.json means the file holds either the old or
    // the new whole state.
    const std::string temporary = m_file + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << m_state.dump(1);
    }
    std::filesystem::rename(temporary, m_file);
}

std::optional<Json> DemoState::account(const std::string &username) const
{
    std::lock_guard lock(m_mutex);
    // Catalogue accounts are searched before registered ones; a record without a username matches
    // an empty name.
    for (const Json *list : {&m_catalogueAccounts, &m_state["accounts"]}) {
        for (const Json &candidate : *list) {
            if (candidate.value("username", std::string()) == username) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::string DemoState::signIn(const std::string &userId, const std::string &uuid)
{
    std::lock_guard lock(m_mutex);
    const std::string token = randomToken();
    // A new sign-in overwrites the user's previous token and uuid, so only the latest session
    // stays valid.
    m_state["sessions"][userId] = Json{{"token", token}, {"uuid", uuid}};
    save();
    return token;
}

bool DemoState::sessionValid(const std::string &userId, const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    const Json &sessions = m_state["sessions"];
    const auto it = sessions.find(userId);
    // An empty token is refused even if the user has a session.
    return !token.empty() && it != sessions.end() && it->value("token", std::string()) == token;
}

void DemoState::signOut(const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    m_state["sessions"].erase(userId);
    save();
}

std::string DemoState::openLoan(const std::string &userId, const std::string &bookId)
{
    std::lock_guard lock(m_mutex);
    // Loan ids are consecutive numbers held as strings: 7001, 7002 and so on.
    const int number = m_state["next_loan"].get<int>();
    m_state["next_loan"] = number + 1;
    const std::string loanId = std::to_string(number);
    m_state["loans"].push_back({{"id_baca", loanId}, {"id_user", userId}, {"id_konten", bookId}, {"open", true}});
    // Opening a loan also moves the book to the front of the user's read list.
    pushRecent(m_state["read"][userId], bookId);
    save();
    return loanId;
}

bool DemoState::closeLoan(const std::string &userId, const std::string &loanId, const std::string &bookId,
                          int pageIndex)
{
    std::lock_guard lock(m_mutex);
    for (Json &loan : m_state["loans"]) {
        // User, book and loan id must all match an open loan, so closing twice returns false the
        // second time.
        if (loan["id_baca"] == loanId && loan["id_user"] == userId && loan["id_konten"] == bookId && loan["open"]) {
            loan["open"] = false;
            m_state["pages"][key(userId, bookId)] = pageIndex;
            save();
            return true;
        }
    }
    return false;
}

int DemoState::openLoans(const std::string &bookId) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Json &loan : m_state["loans"]) {
        // The bool adds as 0 or 1.
        count += loan["id_konten"] == bookId && loan["open"].get<bool>();
    }
    return count;
}

bool DemoState::hasOpenLoan(const std::string &userId, const std::string &bookId) const
{
    std::lock_guard lock(m_mutex);
    for (const Json &loan : m_state["loans"]) {
        if (loan["id_konten"] == bookId && loan["id_user"] == userId && loan["open"].get<bool>()) {
            return true;
        }
    }
    return false;
}

int DemoState::savedPage(const std::string &userId, const std::string &bookId) const
{
    std::lock_guard lock(m_mutex);
    // A book whose loan was never closed reads as page 0.
    return m_state["pages"].value(key(userId, bookId), 0);
}

void DemoState::saveAnnotation(const std::string &userId, const std::string &bookId, const Json &document)
{
    std::lock_guard lock(m_mutex);
    m_state["annotations"][key(userId, bookId)] = document;
    save();
}

std::optional<Json> DemoState::annotation(const std::string &userId, const std::string &bookId) const
{
    std::lock_guard lock(m_mutex);
    const Json &saved = m_state["annotations"];
    const auto it = saved.find(key(userId, bookId));
    if (it == saved.end()) {
        return std::nullopt;
    }
    return *it;
}

void DemoState::recordCopy(const std::string &userId, const Json &document)
{
    std::lock_guard lock(m_mutex);
    m_state["copies"].push_back({{"id_user", userId}, {"document", document}});
    save();
}

void DemoState::recordStatus(const std::string &userId, const std::string &loanId, const std::string &status)
{
    std::lock_guard lock(m_mutex);
    m_state["statuses"].push_back({{"id_user", userId}, {"id_baca", loanId}, {"status", status}});
    // "Not reading any more": the loan ends here, as the program's idle return expects.
    if (status == "0") {
        for (Json &loan : m_state["loans"]) {
            if (loan["id_baca"] == loanId && loan["id_user"] == userId) {
                loan["open"] = false;
            }
        }
    }
    save();
}

void DemoState::recordView(const std::string &userId, const std::string &bookId)
{
    std::lock_guard lock(m_mutex);
    pushRecent(m_state["viewed"][userId], bookId);
    save();
}

// Move-to-front with no length cap: pushing "a" onto ["b","a"] gives ["a","b"]; a non-array entry
// starts a new list.
void DemoState::pushRecent(Json &list, const std::string &bookId)
{
    if (!list.is_array()) {
        list = Json::array();
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == bookId) {
            list.erase(it);
            break;
        }
    }
    list.insert(list.begin(), bookId);
}

std::vector<std::string> DemoState::lastRead(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    // A user with no history gets an empty vector.
    return m_state["read"].value(userId, std::vector<std::string>{});
}

std::vector<std::string> DemoState::lastViewed(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    return m_state["viewed"].value(userId, std::vector<std::string>{});
}

Json DemoState::snapshot() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can read it without holding m_mutex.
    return m_state;
}

bool DemoState::registerAccount(const Json &record)
{
    // account() takes m_mutex itself, so the lock here is acquired only after the duplicate check
    // returns.
    const std::string username = record.value("username", std::string());
    if (account(username)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    Json account = {{"username", username},
                    {"password", record.value("password", std::string())},
                    {"nama", record.value("nama", std::string())},
                    {"level", "1"},
                    {"tgl_berakhir", "2027-12-31"},
                    {"photo", ""},
                    {"id_user", std::to_string(600 + m_state["accounts"].size())},
                    {"record", record}};
    m_state["accounts"].push_back(std::move(account));
    save();
    return true;
}

} // namespace enarvi::demo
