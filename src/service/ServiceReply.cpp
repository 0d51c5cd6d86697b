/*
 * Turns service replies into JSON objects and reads their members as text. Every failure, whether
 * local or from a bad body, becomes an object with "code" "500" and a "msg". The reading helpers
 * throw ReplyError on a null or structured member; the tolerant variants turn that into empty text
 * instead.
 */
#include "ServiceReply.h"

#include <algorithm>
#include <cctype>

namespace enarvi {

Json failureReply(std::string_view prefix, std::string_view errorText)
{
    Json reply = Json::object();
    reply["code"] = std::string(kCodeFailure);
    std::string msg(prefix);
    msg.append(errorText);
    reply["msg"] = std::move(msg);
    return reply;
}

Json parseReply(std::string_view body, std::string_view prefix)
{
    // An empty body counts as blank too, since all_of over no characters is true. Each character
    // goes through unsigned char so isspace gets a valid value.
    const bool blank = std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) {
        return failureReply(prefix, "The service sent an empty reply");
    }
    Json parsed = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return failureReply(prefix, "The service's reply is not valid JSON");
    }
    if (!parsed.is_object()) {
        return failureReply(prefix, "The service's reply is not a JSON object");
    }
    return parsed;
}

std::string replyString(const Json &holder, std::string_view key)
{
    if (!holder.is_object()) {
        return {};
    }
    const auto it = holder.find(key);
    if (it == holder.end()) {
        return {};
    }
    const Json &value = *it;
    switch (value.type()) {
    case Json::value_t::string:
        return value.get_ref<const std::string &>();
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Numbers are written as JSON writes them: 42 gives "42" and 1.5 gives "1.5".
        return value.dump();
    case Json::value_t::null:
        throw ReplyError("Member \"" + std::string(key) + "\" is null");
    // Arrays, objects and binary values are refused.
    default:
        throw ReplyError("Member \"" + std::string(key) + "\" is not a text value");
    }
}

QString replyText(const Json &holder, std::string_view key)
{
    return QString::fromStdString(replyString(holder, key));
}

QString replyTextOr(const Json &holder, std::string_view key)
{
    try {
        return replyText(holder, key);
    } catch (const ReplyError &) {
        return {};
    }
}

std::string replyCode(const Json &reply)
{
    try {
        // A code sent as the number 200 reads as "200", so isSuccess accepts it as well.
        return replyString(reply, "code");
    } catch (const ReplyError &) {
        return {};
    }
}

bool isSuccess(const Json &reply)
{
    return replyCode(reply) == kCodeSuccess;
}

bool isAuthFailed(const Json &reply)
{
    // The message must match exactly; kAuthFailed is passed with its length because a string_view
    // need not end in a null.
    return replyCode(reply) == kCodeFailure &&
           replyMessage(reply) == QLatin1String(kAuthFailed.data(), qsizetype(kAuthFailed.size()));
}

QString replyMessage(const Json &reply)
{
    try {
        return replyText(reply, "msg");
    } catch (const ReplyError &) {
        return {};
    }
}

} // namespace enarvi
