/*
 * The model of the quick-slot step: it offers the first few built-in prompts, or a form for a new
 * prompt, and puts the chosen one into quick slot 1 through the prompt store. Both paths end in
 * completeChoice. It frees slot 1 from any other prompt, checks that the chosen prompt now holds
 * it, and sets the flow's quickSlotSelected flag, which lets the flow continue. A refusal leaves
 * an error that the next edit or choice clears. Each state change emits `changed`; contentReplaced
 * fires only when the whole content is replaced.
 */
#include "onboarding/QuickSlotPage.h"

#include "common/UnicodeText.h"
#include "foundation/AppSettings.h"
#include "foundation/ShortcutLabel.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/SlotOne.h"

namespace quorvel {
namespace {

constexpr std::int64_t kSlot = 1;

std::string firstErrorText(const PromptChangeResult& result) {
    // Falls back to a fixed reason when the store refused without listing an error.
    if (!result.errors.empty()) return result.errors.front().description();
    return "the library did not take it";
}

}  // namespace

QuickSlotPage::QuickSlotPage(Environment environment, OnboardingFlow& flow) : environment_(environment), flow_(flow) {
    const std::vector<Prompt>& builtIns = environment_.builtInPrompts.prompts();
    // Taking the minimum allows fewer built-ins than kRecommendedCount; with none, nothing is
    // recommended.
    recommended_.assign(builtIns.begin(), builtIns.begin() + std::min(kRecommendedCount, builtIns.size()));
    // Back on this step after a choice: the preview shows what slot 1 holds now.
    if (flow_.quickSlotSelected()) {
        selectedPrompt_ = slotOnePrompt(environment_.store.prompts.get());
        // If slot 1 has lost its prompt since, the flag is cleared, which blocks Continue again.
        if (!selectedPrompt_) flow_.setQuickSlotSelected(false);
    }
}

QuickSlotPage::State QuickSlotPage::state() const {
    // The open form wins over an earlier choice.
    if (showCreatePrompt_) return State::creating;
    return flow_.quickSlotSelected() ? State::chosen : State::choosing;
}

std::string QuickSlotPage::title() const {
    return flow_.quickSlotSelected() ? "Quick Slot Ready!" : "Set up Your First Quick Slot";
}

std::string QuickSlotPage::subtitle() const {
    return flow_.quickSlotSelected() ? "Your most important prompt, one keypress away"
                                     : "Choose your most important prompt for " + slotShortcutLabel();
}

std::string QuickSlotPage::hint() const {
    return flow_.quickSlotSelected() ? "Add more quick slots (2-9) anytime in Settings"
                                     : "Click any prompt above to assign it to your first quick slot";
}

std::string QuickSlotPage::successText() const { return "Try pressing " + slotShortcutLabel() + " anytime!"; }

std::string QuickSlotPage::slotShortcutLabel() const {
    return shortcutLabel(environment_.settings.shortcuts.get(), ShortcutAction::quickSlot1);
}

void QuickSlotPage::selectRecommended(std::size_t index) {
    if (index >= recommended_.size()) return;
    // The recommended list holds built-in copies, so the library prompt is looked up by title
    // alone.
    const std::string& title = recommended_[index].title;
    // The library's prompt of that title (the first one), whatever its id or content.
    const std::vector<Prompt>& prompts = environment_.store.prompts.get();
    const auto namesake =
        std::find_if(prompts.begin(), prompts.end(), [&title](const Prompt& prompt) { return prompt.title == title; });
    if (namesake == prompts.end()) {
        refuse("\"" + title + "\" is no longer in your library: choose another prompt or create one");
        return;
    }
    Prompt assigned = *namesake;
    assigned.quickSlot = kSlot;
    // Only the copy's slot changes; the rest of the library prompt is sent back as it is.
    const PromptChangeResult result = environment_.store.updatePrompt(assigned);
    if (!result.accepted()) {
        refuse("\"" + title + "\" could not take quick slot 1: " + firstErrorText(result));
        return;
    }
    completeChoice(assigned.id());
}

void QuickSlotPage::openCreateForm() {
    showCreatePrompt_ = true;
    selectedPrompt_.reset();
    error_.clear();
    // Opening the form forgets the earlier choice and blocks Continue until a new one is made.
    flow_.setQuickSlotSelected(false);
    changed.emit();
}

void QuickSlotPage::cancelCreateForm() {
    showCreatePrompt_ = false;
    selectedPrompt_.reset();
    error_.clear();
    newPromptTitle_.clear();
    // Emits contentReplaced as well, so an editor showing the content reloads it.
    replaceContent({});
    flow_.setQuickSlotSelected(false);
    changed.emit();
}

// An edit answers the refusal of the last attempt: its error goes.
void QuickSlotPage::setNewPromptTitle(std::string title) {
    newPromptTitle_ = std::move(title);
    error_.clear();
    changed.emit();
}

void QuickSlotPage::setNewPromptContent(std::string content) {
    replaceContent(std::move(content));
    error_.clear();
    changed.emit();
}

void QuickSlotPage::editContent(std::size_t offset, std::size_t length, std::string_view text) {
    // Offset and length are byte positions in the content; an offset past the end throws
    // std::out_of_range, and length is clipped at the end. Unlike setNewPromptContent, no
    // contentReplaced is emitted.
    newPromptContent_.replace(offset, length, text);
    error_.clear();
    changed.emit();
}

void QuickSlotPage::replaceContent(std::string content) {
    newPromptContent_ = std::move(content);
    contentReplaced.emit();
}

bool QuickSlotPage::canCreate() const {
    // The title needs text besides whitespace; the content only needs to be non-empty.
    return !trimmingWhitespaceAndNewlines(newPromptTitle_).empty() && !newPromptContent_.empty();
}

void QuickSlotPage::createPrompt() {
    if (!canCreate()) return;
    const Date now = environment_.clock.now();
    // Title and content are stored trimmed and tagged "custom" and "quick-slot". The prompt claims
    // slot 1 at creation, with both dates set to the same now.
    const Prompt prompt(environment_.uuids, environment_.uuids.newUuid(),
                        trimmingWhitespaceAndNewlines(newPromptTitle_),
                        trimmingWhitespaceAndNewlines(newPromptContent_), {"custom", "quick-slot"}, std::nullopt,
                        Enhancement::standard(PlacementMode::cursor), false, false, kSlot, now, now, 0, {}, 0);
    const PromptChangeResult result = environment_.store.addPrompt(prompt);
    if (!result.accepted()) {
        refuse("The prompt was not created: " + firstErrorText(result));
        return;
    }
    // The form is cleared only after acceptance, so a refused attempt keeps what was typed.
    newPromptTitle_.clear();
    replaceContent({});
    completeChoice(prompt.id());
}

void QuickSlotPage::completeChoice(const std::string& promptId) {
    // Walks a copy because each updatePrompt changes the store's list; failed updates are not
    // checked here but show up in the test below.
    for (const Prompt& holder : std::vector<Prompt>(environment_.store.prompts.get())) {
        if (holder.quickSlot != kSlot || holder.id() == promptId) continue;
        Prompt freed = holder;
        freed.quickSlot.reset();
        environment_.store.updatePrompt(freed);
    }
    // Re-reads the store, so the flag is set only if the chosen prompt really holds slot 1.
    std::optional<Prompt> holder = slotOnePrompt(environment_.store.prompts.get());
    if (!holder || holder->id() != promptId) {
        refuse("Quick slot 1 is still held by another prompt");
        return;
    }
    selectedPrompt_ = std::move(holder);
    showCreatePrompt_ = false;
    error_.clear();
    flow_.setQuickSlotSelected(true);
    changed.emit();
}

void QuickSlotPage::refuse(std::string error) {
    // The state is left unchanged; only the error is set and announced.
    error_ = std::move(error);
    changed.emit();
}

}  // namespace quorvel
