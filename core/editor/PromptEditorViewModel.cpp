/*
 * Holds the editor form's state: the prompt it was opened with, a working copy of each field, and
 * the error shown. Each setter stores its field and goes through fieldChanged, which clears the
 * error and emits changed. save() rebuilds the prompt with editedPrompt() and makes the save
 * handler's answer the error. Static helpers turn tags between text and sets, turn a store's
 * result into refusal text, and lay an edit over the library's current prompt.
 */
#include "editor/PromptEditorViewModel.h"

#include <algorithm>
#include <utility>

#include "common/UnicodeText.h"
#include "library/PromptStore.h"

namespace quorvel {
namespace {

// Where the character (code point) at `index` of the UTF-8 `text` begins; the text's size
// when it holds no more.
std::size_t characterOffset(std::string_view text, std::size_t index) {
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
        const bool continuation = (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
        // Only lead bytes (those not of the form 10xxxxxx) count, and the post-decrement tests
        // index before lowering it. For "aéb" with index 2, 'a' and the lead byte of 'é' take
        // index to 0, and 'b' at byte 3 is returned.
        if (!continuation && index-- == 0) return offset;
    }
    return text.size();
}

}  // namespace

PromptEditorViewModel::PromptEditorViewModel(Prompt prompt, std::vector<std::string> categories, FontSize fontSize,
                                             UuidSource& uuids, SaveHandler onSave, CancelHandler onCancel)
    : original_(std::move(prompt)),
      categories_(std::move(categories)),
      fontSize_(fontSize),
      uuids_(uuids),
      onSave_(std::move(onSave)),
      onCancel_(std::move(onCancel)),
      title_(original_.title),
      content_(original_.content),
      contentEditable_(longestLineLength(content_) <= kMaxEditableLineLength),
      tags_(joinTags(original_.tags)),
      category_(original_.category),
      placementMode_(original_.defaultEnhancement.placement) {}

void PromptEditorViewModel::setTitle(std::string title) {
    title_ = std::move(title);
    fieldChanged();
}

void PromptEditorViewModel::setContent(std::string content) {
    content_ = std::move(content);
    // contentReplaced comes before changed, so the field reloads the new text before listeners
    // read the state.
    contentReplaced.emit();
    fieldChanged();
}

void PromptEditorViewModel::editContent(std::size_t offset, std::size_t length, std::string_view text) {
    // offset must not exceed the content's size, or std::string::replace throws; a length that
    // runs past the end is cut at the end. No contentReplaced is emitted, because the field
    // already shows this edit.
    content_.replace(offset, length, text);
    fieldChanged();
}

void PromptEditorViewModel::setTags(std::string tags) {
    tags_ = std::move(tags);
    fieldChanged();
}

void PromptEditorViewModel::setCategory(std::optional<std::string> category) {
    category_ = std::move(category);
    fieldChanged();
}

void PromptEditorViewModel::setPlacementMode(PlacementMode mode) {
    placementMode_ = mode;
    fieldChanged();
}

void PromptEditorViewModel::fieldChanged() {
    error_.reset();
    changed.emit();
}

std::string_view PromptEditorViewModel::shownContent() const {
    const std::string_view content = content_;
    // This view points into content_ and holds only until the content changes.
    return contentEditable_ ? content : content.substr(0, characterOffset(content, kMaxEditableLineLength));
}

void PromptEditorViewModel::showError(std::string text) {
    // Unlike fieldChanged, this sets an error and keeps it until the next change.
    error_ = std::move(text);
    changed.emit();
}

Size PromptEditorViewModel::formSize() const {
    const double factor = windowScaleFactor(fontSize_);
    // Both sides scale alike; a factor of 1.2 gives 600 by 660.
    return {kBaseFormSize.width * factor, kBaseFormSize.height * factor};
}

bool PromptEditorViewModel::canSave() const { return !trimmingWhitespaceAndNewlines(title_).empty(); }

std::string PromptEditorViewModel::categoryLabel() const { return category_.value_or("Uncategorized"); }

std::vector<PromptEditorViewModel::CategoryItem> PromptEditorViewModel::categoryMenu() const {
    std::vector<CategoryItem> items{{CategoryItem::Kind::none, "None"}};
    if (categories_.empty()) return items;
    items.push_back({CategoryItem::Kind::divider, ""});
    for (const std::string& name : categories_) items.push_back({CategoryItem::Kind::category, name});
    return items;
}

bool PromptEditorViewModel::hasUnsavedChanges() const {
    // Tags are compared as text, so retyping "a, b" as "b, a" counts as a change although both
    // parse to the same set.
    return title_ != original_.title || content_ != original_.content || tags_ != joinTags(original_.tags) ||
           category_ != original_.category || placementMode_ != original_.defaultEnhancement.placement;
}

bool PromptEditorViewModel::save() {
    if (!canSave()) return false;
    // The handler's answer replaces any earlier error. changed is emitted whether it accepted or
    // refused.
    error_ = onSave_(editedPrompt());
    changed.emit();
    return !error_;
}

void PromptEditorViewModel::cancel() { onCancel_(); }

Prompt PromptEditorViewModel::editedPrompt() const {
    return Prompt(uuids_, original_.id(), trimmingWhitespaceAndNewlines(title_), content_, parseTags(tags_), category_,
                  Enhancement::standard(placementMode_), original_.isFavorite, original_.isArchived,
                  original_.quickSlot, original_.createdDate, original_.lastUsedDate, original_.usageCount,
                  original_.perAppEnhancements, original_.displayOrder, original_.variables);
}

std::set<std::string> PromptEditorViewModel::parseTags(std::string_view text) {
    std::set<std::string> tags;
    std::size_t start = 0;
    // The loop runs while start <= size, so the piece after the last comma is read too. For "a,
    // ,b," the pieces are "a", " ", "b" and "", giving {a, b}; empty text gives an empty set.
    while (start <= text.size()) {
        // Clamping npos to the size stops start from wrapping to 0 on npos + 1.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string tag = trimmingWhitespaceAndNewlines(text.substr(start, comma - start));
        if (!tag.empty()) tags.insert(std::move(tag));
        start = comma + 1;
    }
    return tags;
}

std::optional<std::string> PromptEditorViewModel::refusalText(const PromptChangeResult& result) {
    switch (result.outcome) {
        case PromptChangeResult::Outcome::accepted: return std::nullopt;
        case PromptChangeResult::Outcome::invalid:
            // Only the first error reaches the user.
            if (!result.errors.empty()) return result.errors.front().description();
            return "The prompt could not be saved";
        case PromptChangeResult::Outcome::duplicateId: return "A prompt with this ID already exists";
        case PromptChangeResult::Outcome::notFound: return "This prompt is no longer in the library";
    }
    return std::nullopt;
}

PromptChangeResult PromptEditorViewModel::storeEdited(PromptStore& store, const Prompt& edited, bool isNew) {
    if (isNew) return store.addPrompt(edited);
    const std::vector<Prompt>& prompts = store.prompts.get();
    const auto current =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& prompt) { return prompt.id() == edited.id(); });
    // A prompt deleted meanwhile: the store answers that it is gone.
    if (current == prompts.end()) return store.updatePrompt(edited);
    // This starts from the library's copy, so only the fields assigned below come from the editor.
    Prompt updated = *current;
    updated.title = edited.title;
    updated.content = edited.content;
    updated.variables = edited.variables;
    updated.tags = edited.tags;
    updated.category = edited.category;
    updated.defaultEnhancement.placement = edited.defaultEnhancement.placement;
    return store.updatePrompt(updated);
}

std::string PromptEditorViewModel::joinTags(const std::set<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        if (!text.empty()) text += ", ";
        text += tag;
    }
    return text;
}

}  // namespace quorvel
