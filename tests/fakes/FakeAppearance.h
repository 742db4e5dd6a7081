#pragma once

#include <vector>

#include "platform/Appearance.h"

namespace quorvel {

// Records every style the program applies, in order.
class FakeAppearance final : public Appearance {
public:
    void setStyle(Style style) override { applied.push_back(style); }

    std::vector<Style> applied;
};

}  // namespace quorvel
