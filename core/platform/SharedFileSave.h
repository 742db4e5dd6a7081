#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quorvel {

// What a save does with another program's version of a file it shares with other
// programs, decided from that version's bytes.
struct MergeDecision {
    enum class Action {
        write,             // write `bytes` over it: its content merged with this program's
        waitForWriter,     // leave it to its writer, which has not finished it yet
        keepAsideAndWrite  // keep the file aside under a second name, then write `bytes`
    };
    Action action = Action::write;
    std::string bytes;
};

// How a save of a shared file ended.
struct FileSaveOutcome {
    enum class State {
        written,        // the file holds what was saved (or held it already)
        merged,         // another program's version was merged with it and written
        waitForWriter,  // another program's version was left to its writer: try again later
        refused,        // the file cannot be read or replaced for now: try again later
        readOnly,       // the user made the file or its folder read-only: nothing written
        failed,         // writing failed: try again later
        superseded,     // not carried out: what it was to save is out of date
    };
    State state = State::written;
    std::string reason;                    // when refused or failed: why
    std::optional<std::string> keptAside;  // where the file was kept aside, if it was
    bool removedElsewhere = false;         // another program had removed the file: it was created again

    static FileSaveOutcome endedAs(State state, std::string reason = {}) {
        return {state, std::move(reason), std::nullopt, false};
    }
};

}  // namespace quorvel
