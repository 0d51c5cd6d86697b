/*
 * Holds at most one fault per request path behind a mutex, so admin calls and request handlers may
 * use it from different threads. find hands out the stored shared pointer, so a handler keeps its
 * fault alive even if set or clear replaces it meanwhile; fromJson builds a Fault from an admin
 * spec.
 */
#include "FaultInjection.h"

namespace enarvi::demo {

void FaultTable::set(const std::string &path, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults[path] = std::make_shared<const Fault>(std::move(fault));
}

void FaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::shared_ptr<const Fault> FaultTable::find(const std::string &path, const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(path);
    // A fault bound to a member misses every other caller, including lookups made with the default
    // empty userId.
    if (it == m_faults.end() || (it->second->member && *it->second->member != userId)) {
        return nullptr;
    }
    return it->second;
}

Fault FaultTable::fromJson(const nlohmann::json &spec)
{
    Fault fault;
    fault.delayMs = spec.value("delay_ms", 0);
    fault.status = spec.value("status", 0);
    fault.body = spec.value("body", std::string());
    fault.dripMs = spec.value("drip_ms", 0);
    fault.unprocessed = spec.value("unprocessed", false);
    if (spec.contains("code") && spec["code"].is_string()) {
        fault.code = spec["code"].get<std::string>();
    }
    if (spec.contains("msg") && spec["msg"].is_string()) {
        fault.msg = spec["msg"].get<std::string>();
    }
    if (spec.contains("raw_text") && spec["raw_text"].is_string()) {
        fault.rawText = spec["raw_text"].get<std::string>();
    }
    if (spec.contains("member") && spec["member"].is_string()) {
        fault.member = spec["member"].get<std::string>();
    }
    if (spec.contains("raw")) {
        fault.rawBody = spec["raw"];
    }
    return fault;
}

} // namespace enarvi::demo
