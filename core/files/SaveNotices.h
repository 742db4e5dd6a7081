#pragma once

#include <bitset>
#include <cstddef>

namespace quorvel {

// What the saves of a shared file tell the user about why they were not carried out:
// each problem once, until a save is written again.
class SaveNotices {
public:
    enum class Problem : std::size_t { readOnly, awaitingWriter, refused };

    // True when `problem` is to be told now: it was not told since the last save written.
    bool firstTime(Problem problem) {
        const auto index = static_cast<std::size_t>(problem);
        const bool told = told_.test(index);
        told_.set(index);
        return !told;
    }
    void written() { told_.reset(); }

private:
    std::bitset<3> told_;
};

}  // namespace quorvel
