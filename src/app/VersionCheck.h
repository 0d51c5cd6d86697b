#pragma once

#include "service/Json.h"

#include <QString>

namespace enarvi {

// What start-up does with the service's answer to the version check.
struct VersionDecision
{
    enum class Action { Run, OfferUpdate, Refuse };
    Action action = Action::Refuse;
    QString text; // the question (OfferUpdate) or the service's message (Refuse)
    QString url;  // download address of the newer version
};

inline constexpr int kMessageRefused = 2;
inline constexpr int kMessageOfferUpdate = 3;

VersionDecision decideVersion(const Json &reply);

} // namespace enarvi
