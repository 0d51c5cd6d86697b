#pragma once

#include "Json.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>

namespace enarvi {

// Raised when a value that is printed or compared is missing in a way the reader cannot accept
// (a null member read as text).
class ReplyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kCodeSuccess = "200";
inline constexpr std::string_view kCodeFailure = "500";
inline constexpr std::string_view kCodeNewVersion = "300";
inline constexpr std::string_view kAuthFailed = "Auth Failed";

// The reply the client makes up itself when a request fails: "code" "500", "msg" prefix + error text.
Json failureReply(std::string_view prefix, std::string_view errorText);

// Turns a reply body into a reply object. A body that is empty, blank, not JSON or not a JSON object
// becomes the failure reply with the request's prefix, so every caller always gets an object to read.
Json parseReply(std::string_view body, std::string_view prefix);

// A member printed or compared as text: text unchanged, a number in decimal, a Boolean as "true" or
// "false", an absent member (or a non-object holder) as empty text. A null member raises ReplyError.
QString replyText(const Json &holder, std::string_view key);
std::string replyString(const Json &holder, std::string_view key);
// The same, with a null member read as empty text.
QString replyTextOr(const Json &holder, std::string_view key);

// "code" as text; a null or malformed "code" counts as no code at all.
std::string replyCode(const Json &reply);
bool isSuccess(const Json &reply);
// "500" with "msg" exactly "Auth Failed": the account is in use on another device.
bool isAuthFailed(const Json &reply);
// "msg" as text, empty when absent or not readable.
QString replyMessage(const Json &reply);

} // namespace enarvi
