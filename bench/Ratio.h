#pragma once

#include <string>

namespace enarvi::bench {

// Declares that benchmark `ours` is measured against benchmark `peer` with a goal for ours/peer
// (the goal is a ceiling: a ratio at or below it passes).
void compare(const std::string &ours, const std::string &peer, double goal);

// The counter, in the benchmark's time unit per iteration, through which a benchmark that times its
// peer alongside itself reports the peer's time.
inline constexpr const char *kPairedPeer = "peer";

// Declares that benchmark `ours` times its peer (described by `peer`) alongside itself: the ratio is
// the median over repetitions of each repetition's ours/peer.
void comparePaired(const std::string &ours, const std::string &peer, double goal);

} // namespace enarvi::bench
