#pragma once

#include <string>

namespace enarvi::bench {

// Declares that benchmark `ours` is measured against benchmark `peer` with a goal for ours/peer
// (the goal is a ceiling: a ratio at or below it passes).
void compare(const std::string &ours, const std::string &peer, double goal);

} // namespace enarvi::bench
