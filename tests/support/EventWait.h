#pragma once

#include <chrono>
#include <functional>

namespace enarvi::test {

// Processes events until `done` holds or the time runs out. Sleeps between events instead of spinning:
// a busy wait would take a core from the page processes and worker threads the test is waiting for.
bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace enarvi::test
