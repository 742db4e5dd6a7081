#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Signal.h"
#include "editor/ContentFieldModel.h"
#include "library/Prompt.h"

namespace quorvel {

class AppSettings;
class BuiltInPrompts;
class Clock;
class OnboardingFlow;
class PromptStore;
class UuidSource;

// The third step of the onboarding: gives quick slot 1 its first prompt, one of three
// recommended built-in prompts (found in the library by title) or one the user writes.
// The page shows a choice as made only once slot 1 really holds the prompt; slot 1 is
// taken from any other prompt only after that. The form's content is edited as a prompt's
// content field edits it. Main thread only.
class QuickSlotPage final : public ContentFieldModel {
public:
    enum class State { choosing, creating, chosen };
    static constexpr std::size_t kRecommendedCount = 3;

    struct Environment {
        PromptStore& store;
        AppSettings& settings;
        BuiltInPrompts& builtInPrompts;
        UuidSource& uuids;
        const Clock& clock;
    };

    // Reads `flow`'s quick-slot flag and sets it when a choice is made or undone.
    QuickSlotPage(Environment environment, OnboardingFlow& flow);
    QuickSlotPage(const QuickSlotPage&) = delete;
    QuickSlotPage& operator=(const QuickSlotPage&) = delete;

    State state() const;
    std::string title() const;
    std::string subtitle() const;
    std::string hint() const;
    std::string successText() const;
    // Quick slot 1's shortcut the Linux way ("Ctrl+Shift+1").
    std::string slotShortcutLabel() const;

    // The prompt the slot preview shows: slot 1's stored prompt once chosen.
    const std::optional<Prompt>& selectedPrompt() const { return selectedPrompt_; }
    // The built-in "Ultrathink", "Chain of Thought" and "Step-by-Step", as defined.
    const std::vector<Prompt>& recommendedPrompts() const { return recommended_; }
    // Why the last choice or new prompt did not take slot 1; empty otherwise.
    const std::string& error() const { return error_; }

    void selectRecommended(std::size_t index);
    void openCreateForm();
    void cancelCreateForm();

    const std::string& newPromptTitle() const { return newPromptTitle_; }
    const std::string& newPromptContent() const { return newPromptContent_; }
    void setNewPromptTitle(std::string title);
    void setNewPromptContent(std::string content);
    // The new prompt's content, as its field edits it: the form starts empty and a paste is
    // bounded, so the field edits all of it.
    const std::string& content() const override { return newPromptContent_; }
    void editContent(std::size_t offset, std::size_t length, std::string_view text) override;
    bool isContentEditable() const override { return true; }
    std::string_view shownContent() const override { return newPromptContent_; }
    // A title that is not blank and some content.
    bool canCreate() const;
    void createPrompt();

    Signal<> changed;

private:
    // Takes slot 1 from every prompt but `promptId`'s, then shows the choice when slot 1
    // holds that prompt, or says why not.
    void completeChoice(const std::string& promptId);
    void refuse(std::string error);
    void showError(std::string text) override { refuse(std::move(text)); }
    void replaceContent(std::string content);

    Environment environment_;
    OnboardingFlow& flow_;
    std::vector<Prompt> recommended_;
    std::optional<Prompt> selectedPrompt_;
    bool showCreatePrompt_ = false;
    std::string newPromptTitle_;
    std::string newPromptContent_;
    std::string error_;
};

}  // namespace quorvel
