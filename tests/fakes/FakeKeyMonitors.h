#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/KeyMonitors.h"

namespace quorvel {

// Key monitors driven by the test: refuse installations on demand, inject key
// presses into the installed monitors and keep the global chords handed over.
class FakeKeyMonitors final : public KeyMonitors {
public:
    Connection addGlobalMonitor(GlobalHandler handler) override;
    Connection addLocalMonitor(LocalHandler handler) override;
    void setGlobalChords(std::vector<KeyChord> chords) override { globalChords = std::move(chords); }
    bool marksSynthesizedKeys() const override { return marksSynthesized; }

    // The next installations of that kind are refused while set.
    bool refuseGlobal = false;
    bool refuseLocal = false;
    // Models an adapter that marks our own keys (isSynthesized) or one that cannot.
    bool marksSynthesized = false;
    // The chords last handed over.
    std::vector<KeyChord> globalChords;

    // A key pressed in another application: every global monitor sees it.
    void pressGlobal(const KeyEvent& event);
    // A key pressed in one of our windows: local monitors in order until one consumes
    // it. Answers whether the event was consumed.
    bool pressLocal(const KeyEvent& event);

    std::size_t globalCount() const { return state_->global.size(); }
    std::size_t localCount() const { return state_->local.size(); }
    int globalAttempts() const { return globalAttempts_; }
    int localAttempts() const { return localAttempts_; }

private:
    struct State {
        std::map<std::uint64_t, GlobalHandler> global;
        std::map<std::uint64_t, LocalHandler> local;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int globalAttempts_ = 0;
    int localAttempts_ = 0;
};

}  // namespace quorvel
