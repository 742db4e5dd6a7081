/*
 * Installs global and local key handlers into a shared State under ever-growing ids, so each map
 * runs its handlers in installation order. The returned Connection erases its own entry through a
 * weak pointer and does nothing once the fake is gone. Injected presses copy the handlers before
 * calling them, so a handler may disconnect itself or install another during a press.
 */
#include "fakes/FakeKeyMonitors.h"

#include <vector>

namespace quorvel {

Connection FakeKeyMonitors::addGlobalMonitor(GlobalHandler handler) {
    ++globalAttempts_;
    // A refused install returns an empty Connection and takes no id, though the attempt still
    // counts.
    if (refuseGlobal) return Connection();
    const std::uint64_t id = state_->nextId++;
    state_->global.emplace(id, std::move(handler));
    return Connection([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) state->global.erase(id);
    });
}

Connection FakeKeyMonitors::addLocalMonitor(LocalHandler handler) {
    ++localAttempts_;
    if (refuseLocal) return Connection();
    const std::uint64_t id = state_->nextId++;
    state_->local.emplace(id, std::move(handler));
    return Connection([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) state->local.erase(id);
    });
}

void FakeKeyMonitors::pressGlobal(const KeyEvent& event) {
    std::vector<GlobalHandler> handlers;
    // Copies first so that erasing from the map inside a handler cannot break this loop; a handler
    // disconnected mid-press still runs this time.
    for (const auto& [id, handler] : state_->global) handlers.push_back(handler);
    for (const auto& handler : handlers) handler(event);
}

bool FakeKeyMonitors::pressLocal(const KeyEvent& event) {
    std::vector<LocalHandler> handlers;
    for (const auto& [id, handler] : state_->local) handlers.push_back(handler);
    for (const auto& handler : handlers) {
        // The first handler to answer true stops the press; later monitors never see it.
        if (handler(event)) return true;
    }
    return false;
}

}  // namespace quorvel
