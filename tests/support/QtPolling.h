#pragma once

#include <chrono>
#include <functional>

namespace quorvel {

// Runs the event loop of this process until the condition holds or the time is up;
// answers whether it holds. The loop keeps running so that this process serves the
// X requests it must answer meanwhile (the clipboard it owns, above all).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// Runs the event loop for one poll interval.
void pumpEvents();

}  // namespace quorvel
