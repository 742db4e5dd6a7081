#pragma once

#include <functional>
#include <vector>

#include "platform/KeySynthesizer.h"

namespace quorvel {

// Records what the core asked to synthesize, in order.
class FakeKeySynthesizer final : public KeySynthesizer {
public:
    enum class Step { releaseModifiers, commandV, commandUp, commandDown, restoreModifiers };

    void releaseHeldModifiers() override { record(Step::releaseModifiers); }
    void postKeyStroke(SynthesizedKey key) override {
        switch (key) {
            case SynthesizedKey::commandV: record(Step::commandV); break;
            case SynthesizedKey::commandUp: record(Step::commandUp); break;
            case SynthesizedKey::commandDown: record(Step::commandDown); break;
        }
    }
    void restoreHeldModifiers() override { record(Step::restoreModifiers); }

    std::vector<Step> steps;
    // Called after each recorded step, e.g. to let a scripted target react to the paste.
    std::function<void(Step)> onStep;

private:
    void record(Step step) {
        steps.push_back(step);
        if (onStep) onStep(step);
    }
};

}  // namespace quorvel
