#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace enarvi::demo {

using Json = nlohmann::ordered_json;

// What members did: sessions, loans, saved pages and annotations, copied passages, read statuses,
// viewed books and registrations. Kept in "state.json" of the state folder, when there is one, so it
// survives a restart of the service.
class DemoState
{
public:
    DemoState(std::string folder, Json catalogueAccounts);

    [[nodiscard]] std::optional<Json> account(const std::string &username) const;
    // A new session for the account; any earlier session of the account ends.
    std::string signIn(const std::string &userId, const std::string &uuid);
    [[nodiscard]] bool sessionValid(const std::string &userId, const std::string &token) const;
    void signOut(const std::string &userId);

    std::string openLoan(const std::string &userId, const std::string &bookId);
    // False when no open loan of this member matches.
    bool closeLoan(const std::string &userId, const std::string &loanId, const std::string &bookId, int pageIndex);
    [[nodiscard]] int openLoans(const std::string &bookId) const;
    [[nodiscard]] bool hasOpenLoan(const std::string &userId, const std::string &bookId) const;
    [[nodiscard]] int savedPage(const std::string &userId, const std::string &bookId) const;

    void saveAnnotation(const std::string &userId, const std::string &bookId, const Json &document);
    [[nodiscard]] std::optional<Json> annotation(const std::string &userId, const std::string &bookId) const;
    void recordCopy(const std::string &userId, const Json &document);
    // Status "0" ends the loan.
    void recordStatus(const std::string &userId, const std::string &loanId, const std::string &status);
    void recordView(const std::string &userId, const std::string &bookId);
    [[nodiscard]] std::vector<std::string> lastRead(const std::string &userId) const;
    [[nodiscard]] std::vector<std::string> lastViewed(const std::string &userId) const;
    [[nodiscard]] Json snapshot() const;

    // False when the e-mail address is already taken.
    bool registerAccount(const Json &record);

private:
    void save() const;
    static void pushRecent(Json &list, const std::string &bookId);

    std::string m_file;
    Json m_catalogueAccounts;
    mutable std::mutex m_mutex;
    Json m_state;
};

} // namespace enarvi::demo
