#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Signal.h"
#include "editor/ContentFieldModel.h"
#include "foundation/FontSize.h"
#include "library/PlacementMode.h"
#include "library/Prompt.h"
#include "platform/Geometry.h"
#include "platform/UuidSource.h"

namespace quorvel {

struct PromptChangeResult;
class PromptStore;

// The form in which the user writes or changes one prompt: title, content, tags, category
// and placement. It keeps no reference to the library: Save hands the rebuilt prompt to the
// host's save handler, which stores it (and closes the editor) or answers with the text of
// the first reason it was refused; the editor then stays open with the user's text and shows
// that text. New and existing prompts are edited alike. Main thread only.
class PromptEditorViewModel final : public ContentFieldModel {
public:
    // Stores the prompt; nullopt when it was accepted, else the error to show.
    using SaveHandler = std::function<std::optional<std::string>(const Prompt&)>;
    using CancelHandler = std::function<void()>;

    // Base text sizes, in points, scaled by the font size's text factor.
    static constexpr double kHeaderPoints = 28;
    static constexpr double kLabelPoints = 11;
    static constexpr double kContentPoints = 13;
    static constexpr double kControlPoints = 13;  // fields, menu, choices and buttons
    static constexpr double kChevronPoints = 11;
    // The form's frame at the medium size, scaled by the window factor.
    static constexpr Size kBaseFormSize{500, 550};
    struct CategoryItem {
        enum class Kind { none, divider, category };
        Kind kind = Kind::none;
        std::string title;  // "None", empty for the divider, or the category's name
        bool operator==(const CategoryItem&) const = default;
    };

    PromptEditorViewModel(Prompt prompt, std::vector<std::string> categories, FontSize fontSize, UuidSource& uuids,
                          SaveHandler onSave, CancelHandler onCancel);
    PromptEditorViewModel(const PromptEditorViewModel&) = delete;
    PromptEditorViewModel& operator=(const PromptEditorViewModel&) = delete;

    // --- The form's fields; every change clears a shown error ---
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& content() const override { return content_; }
    void setContent(std::string content);
    void editContent(std::size_t offset, std::size_t length, std::string_view text) override;
    // The tags as one comma-separated text.
    const std::string& tags() const { return tags_; }
    void setTags(std::string tags);
    const std::optional<std::string>& category() const { return category_; }
    void setCategory(std::optional<std::string> category);
    PlacementMode placementMode() const { return placementMode_; }
    void setPlacementMode(PlacementMode mode);

    // --- What the view shows ---
    FontSize fontSize() const { return fontSize_; }
    // False when the prompt came with a line longer than the field edits: the field then
    // shows the content's beginning, read-only, with kLineTooLongText, and Save keeps it as
    // it is.
    bool isContentEditable() const override { return contentEditable_; }
    // The whole content, or its first kMaxEditableLineLength characters when it is not
    // editable.
    std::string_view shownContent() const override;
    Size formSize() const;
    // Save is possible while the title holds more than white space.
    bool canSave() const;
    // The category's name, or "Uncategorized" without one.
    std::string categoryLabel() const;
    // "None", then, when there are categories, a divider and one item per name in order.
    std::vector<CategoryItem> categoryMenu() const;
    // The host's refusal of the last Save, or a refused paste, until the next change.
    const std::optional<std::string>& error() const { return error_; }
    // True once any field differs from the prompt the editor was opened with.
    bool hasUnsavedChanges() const;

    // --- What the user does ---
    // Save or Ctrl+Return: nothing while Save is not possible. True once the host stored
    // the prompt.
    bool save();
    // Cancel or Escape.
    void cancel();

    // The prompt that Save hands over: the original with the form's fields, the title trimmed,
    // the variables found again in the content and a fresh default enhancement keeping only
    // the chosen placement.
    Prompt editedPrompt() const;

    // Commas separate tags; each is trimmed, empty ones are dropped, equal ones collapse.
    static std::set<std::string> parseTags(std::string_view text);
    // The tags as the form shows them: joined with ", ", in the set's order.
    static std::string joinTags(const std::set<std::string>& tags);
    // The text a save handler answers for a store's result.
    static std::optional<std::string> refusalText(const PromptChangeResult& result);
    // What a host does with the prompt Save handed over: a new one is added; for an
    // existing one only the fields the form shows (title, content and its variables, tags,
    // category, placement) replace those of the library's prompt as it is now, so what
    // changed elsewhere while the editor was open (its use, quick slot, favourite, archive)
    // and whatever the form does not show stay as they are.
    static PromptChangeResult storeEdited(PromptStore& store, const Prompt& edited, bool isNew);

    // Any field, the error or the Save state changed.
    Signal<> changed;

private:
    void showError(std::string text) override;
    void fieldChanged();

    Prompt original_;
    std::vector<std::string> categories_;
    FontSize fontSize_;
    UuidSource& uuids_;
    SaveHandler onSave_;
    CancelHandler onCancel_;
    std::string title_;
    std::string content_;
    bool contentEditable_;
    std::string tags_;
    std::optional<std::string> category_;
    PlacementMode placementMode_;
    std::optional<std::string> error_;
};

}  // namespace quorvel
