#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Json.h"
#include "library/Prompt.h"
#include "library/StoredLibrary.h"

namespace quorvel::road {

// A plain model of a library shared by this run ("here") and another program ("there"):
// every prompt either side ever made, the value each field was last given and by which
// side, the uses both sides made, and how it left the library. It knows nothing of how
// a merge works; it only says what a merged library must show.

// The fields both sides edit, each as text compared byte for byte.
enum class Field {
    title,
    content,
    tags,
    category,
    favorite,
    archived,
    quickSlot,
    displayOrder,
    created,
    enhancement,
    perApp,
    variables,
    unknown
};
inline constexpr std::array kFields = {Field::title,    Field::content,     Field::tags,      Field::category,
                                       Field::favorite, Field::archived,    Field::quickSlot, Field::displayOrder,
                                       Field::created,  Field::enhancement, Field::perApp,    Field::variables,
                                       Field::unknown};
using Fields = std::array<std::string, kFields.size()>;

inline constexpr std::size_t indexOf(Field field) { return static_cast<std::size_t>(field); }

inline std::string_view nameOf(Field field) {
    constexpr std::array<std::string_view, kFields.size()> names = {"title",
                                                                    "content",
                                                                    "tags",
                                                                    "category",
                                                                    "favorite",
                                                                    "archived",
                                                                    "quick slot",
                                                                    "order",
                                                                    "creation date",
                                                                    "enhancement",
                                                                    "enhancements per application",
                                                                    "variables",
                                                                    "members not modelled"};
    return names[indexOf(field)];
}

// Neither side moves a prompt's creation date past half a second: rounded, it names the
// prompt, whatever its id.
using Identity = std::int64_t;

inline Identity identityOf(const Json& stored) { return std::llround(stored.at("createdDate").get<double>()); }
inline Identity identityOf(const Prompt& prompt) { return std::llround(prompt.createdDate.secondsSinceReferenceDate); }

// A member another program may write into a version this one cannot read; not a field.
inline constexpr const char* kOddMember = "x-odd";

// Text as a strict JSON reader reads it: none where it refuses it (a byte-order mark
// included, which nlohmann's parser would skip). The values of the odd member are the
// other program's, which the library keeps as written: they read as null.
inline std::optional<Json> readStrictly(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    const std::string member = std::string("\"") + kOddMember + "\":";
    for (auto at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
        const auto value = text.find_first_not_of(" \t", at + member.size());
        if (value == std::string::npos) break;
        auto end = text.find_first_of(",}\r\n", value);
        if (text[value] == '"') {
            end = value + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            ++end;
        }
        text.replace(value, std::min(end, text.size()) - value, "null");
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// A prompt as stored; every member this reads is there and readable.
inline Fields fieldsOf(const Json& stored) {
    static const std::set<std::string> modelled = {"id",           "title",
                                                   "content",      "tags",
                                                   "category",     "defaultEnhancement",
                                                   "variables",    "isFavorite",
                                                   "isArchived",   "quickSlot",
                                                   "createdDate",  "lastUsedDate",
                                                   "usageCount",   "perAppEnhancements",
                                                   "displayOrder", kOddMember};
    std::set<std::string> tags;
    for (const Json& tag : stored.at("tags")) tags.insert(tag.get<std::string>());
    std::string tagsText;
    for (const std::string& tag : tags) tagsText += tag + '\n';
    Json unknown = Json::object();
    for (const auto& [key, value] : stored.items()) {
        if (!modelled.contains(key)) unknown[key] = value;
    }
    const auto category = stored.find("category");
    const auto slot = stored.find("quickSlot");
    return {stored.at("title").get<std::string>(),
            stored.at("content").get<std::string>(),
            tagsText,
            category != stored.end() ? "=" + category->get<std::string>() : "",
            stored.at("isFavorite").get<bool>() ? "yes" : "no",
            stored.at("isArchived").get<bool>() ? "yes" : "no",
            slot != stored.end() ? std::to_string(slot->get<std::int64_t>()) : "",
            std::to_string(stored.at("displayOrder").get<std::int64_t>()),
            stored.at("createdDate").dump(),
            stored.at("defaultEnhancement").dump(),
            stored.at("perAppEnhancements").dump(),
            stored.at("variables").dump(),
            unknown.dump()};
}

inline Fields fieldsOf(const Prompt& prompt) {
    const std::string text = prompt.jsonText();
    if (const std::optional<Json> stored = readStrictly(text)) return fieldsOf(*stored);
    Fields unparsed;
    unparsed.fill("a stored form that does not parse: " + text);
    return unparsed;
}

enum class Side { here, there };

inline void append(std::vector<std::string>& into, const std::vector<std::string>& more) {
    into.insert(into.end(), more.begin(), more.end());
}

struct ModelPrompt {
    std::optional<std::string> id;  // none for a copy that kept another's id, until the library gives it its own
    Fields fields;
    std::array<Side, kFields.size()> changedBy{};
    // The value each side last gave each field.
    std::array<std::optional<std::string>, kFields.size()> lastHere, lastThere;
    // The values each field held since the last check, and whether its last change put one back.
    std::array<std::set<std::string>, kFields.size()> held;
    std::array<bool, kFields.size()> putBack{};
    // The fields this run changed since the last check.
    std::array<bool, kFields.size()> changedHere{};
    // The number of the other program's version that last changed each field, where the library has not taken it yet.
    std::array<int, kFields.size()> changedThereIn{};
    // Deleted here: the fields the other program changed in a version the library had not
    // taken when this run deleted it, or since; a conflict file keeps their last values.
    std::array<bool, kFields.size()> unseenThere{};
    std::int64_t uses = 0;
    double lastUsed = 0;
    // This run's uses and edits so far, and as they were at the last check.
    std::int64_t usesHere = 0, editsHere = 0;
    std::int64_t usesChecked = 0, editsChecked = 0;
    bool deletedHere = false;
    bool inLibrary = false;
    bool inLibraryThisStep = false;  // since the last check
    bool everInLibrary = false;
    // Changed in another program's version the library has not taken yet.
    bool pendingThere = false;
    // Deleted by the other program: whether its version deleted every prompt, and this
    // run's uses and edits then, those made since the last check being ones it may not have seen.
    struct DeletedThere {
        bool wholeLibrary = false;
        std::int64_t usesHere = 0, editsHere = 0;
        bool unseenUsesMaybe = false, unseenEditsMaybe = false;
        // The prompt's fields then, here and in the version the other program deleted it from.
        Fields fields, fieldsThere;
    };
    std::optional<DeletedThere> deletedThere;
    // Left the library since the last check, deleted there.
    bool leftThisStep = false;
};

class PlainModel {
public:
    std::map<Identity, ModelPrompt> prompts;

    ModelPrompt& operator[](Identity identity) { return prompts.at(identity); }

    // A prompt made on `side`, as it is there.
    void add(Side side, Identity identity, std::optional<std::string> id, const Fields& fields, std::int64_t uses,
             double lastUsed) {
        ModelPrompt& prompt = prompts[identity];
        prompt.id = std::move(id);
        prompt.fields = fields;
        prompt.changedBy.fill(side);
        for (const Field field : kFields) prompt.held[indexOf(field)] = {fields[indexOf(field)]};
        prompt.uses = uses;
        prompt.lastUsed = lastUsed;
        if (side == Side::there) prompt.pendingThere = true;
    }

    // The fields `side` gave the prompt that differ from what it held.
    void change(Side side, Identity identity, const Fields& before, const Fields& after) {
        ModelPrompt& prompt = prompts.at(identity);
        if (before == after) return;
        for (const Field field : kFields) {
            const std::size_t at = indexOf(field);
            if (before[at] == after[at]) continue;
            prompt.fields[at] = after[at];
            prompt.changedBy[at] = side;
            prompt.putBack[at] = !prompt.held[at].insert(after[at]).second;
            (side == Side::here ? prompt.lastHere : prompt.lastThere)[at] = after[at];
            if (side == Side::here) prompt.changedHere[at] = true;
            if (side == Side::there) prompt.changedThereIn[at] = versionThere_;
            if (side == Side::there && prompt.deletedHere) prompt.unseenThere[at] = true;
        }
        if (side == Side::here) ++prompt.editsHere;
        if (side == Side::there) prompt.pendingThere = true;
    }

    // Uses made at `date` by the clock of the side that made them: the last use is the latest date recorded.
    void use(Side side, Identity identity, std::int64_t count, double date) {
        ModelPrompt& prompt = prompts.at(identity);
        prompt.uses += count;
        prompt.lastUsed = std::max(prompt.lastUsed, date);
        if (side == Side::here) prompt.usesHere += count;
        if (side == Side::there) prompt.pendingThere = true;
    }

    void deleteHere(Identity identity) {
        ModelPrompt& prompt = prompts.at(identity);
        prompt.deletedHere = true;
        for (const Field field : kFields)
            prompt.unseenThere[indexOf(field)] = prompt.changedThereIn[indexOf(field)] != 0;
    }

    // The other program deleted the prompt from its version, where it held `fieldsThere`.
    void deleteThere(Identity identity, const Fields& fieldsThere) {
        ModelPrompt& prompt = prompts.at(identity);
        prompt.deletedThere = ModelPrompt::DeletedThere{false,
                                                        prompt.usesHere,
                                                        prompt.editsHere,
                                                        prompt.usesHere > prompt.usesChecked,
                                                        prompt.editsHere > prompt.editsChecked,
                                                        prompt.fields,
                                                        fieldsThere};
        deletedSinceTaken_.insert(identity);
    }

    // The other program wrote a version, one holding no prompt at all where `empty`: what
    // it deleted since the library took its last version goes with every prompt, or alone.
    void versionWrittenThere(bool empty) {
        for (const Identity identity : deletedSinceTaken_) {
            ModelPrompt& prompt = prompts.at(identity);
            if (prompt.deletedThere) prompt.deletedThere->wholeLibrary = empty;
        }
        ++versionThere_;
    }

    // The number of the last version the other program wrote.
    int lastVersionThere() const { return versionThere_ - 1; }

    // The other program read the file and holds the prompt again: its deletion did not stand.
    void heldThere(Identity identity) { prompts.at(identity).deletedThere.reset(); }

    // The library has taken the changes of the other program's version `version`, which
    // holds those of the versions before it.
    void tookVersionThere(int version) {
        for (auto& [identity, prompt] : prompts) {
            for (int& changedIn : prompt.changedThereIn) changedIn = changedIn <= version ? 0 : changedIn;
        }
    }

    // The library has taken every change of the other program's versions.
    void tookLastVersionThere() {
        tookVersionThere(versionThere_);
        for (auto& [identity, prompt] : prompts) prompt.pendingThere = false;
        deletedSinceTaken_.clear();
    }

    // Looks at the library after a move: what came and left, and each id. Problems found.
    std::vector<std::string> observe(const std::vector<Prompt>& library) {
        std::vector<std::string> problems;
        std::map<Identity, const Prompt*> present;
        for (const Prompt& prompt : library) {
            const Identity identity = identityOf(prompt);
            if (!prompts.contains(identity)) {
                problems.push_back("\"" + prompt.title + "\" (" + prompt.id() + ") was made by neither side");
            } else if (!present.emplace(identity, &prompt).second) {
                problems.push_back(describe(identity) + " is in the library twice, the second as " + prompt.id());
            }
        }
        for (auto& [identity, model] : prompts) {
            const auto found = present.find(identity);
            const bool inLibrary = found != present.end();
            if (inLibrary) append(problems, idProblems(identity, model, *found->second));
            if (inLibrary && !model.inLibrary && model.deletedHere) {
                problems.push_back(describe(identity) + " came back after this run deleted it");
            }
            if (!inLibrary && model.inLibrary && !model.deletedHere) {
                if (!model.deletedThere) {
                    problems.push_back(describe(identity) + " left the library, deleted by neither side");
                } else {
                    model.leftThisStep = true;
                }
            }
            model.inLibrary = inLibrary;
            model.inLibraryThisStep = model.inLibraryThisStep || inLibrary;
            model.everInLibrary = model.everInLibrary || inLibrary;
        }
        return problems;
    }

    // Once the library took another program's last version and saved it: every prompt no
    // side deleted is there, with the later side's value of each field (or this run's, with
    // the other program's kept in a conflict file) and every use of both sides; one the
    // other program deleted left, unless this run edited it meanwhile, and is kept in a file
    // beside the library with every use where its version deleted every prompt or this run
    // used it since (`kept`: the files this step, by name).
    std::vector<std::string> check(const std::vector<Prompt>& library, const std::map<std::string, std::string>& kept) {
        std::vector<std::string> problems;
        const KeptPrompts conflicts = keptPrompts(kept, ".conflict-");
        const KeptPrompts anyKept = keptPrompts(kept, "");
        std::map<Identity, const Prompt*> present;
        for (const Prompt& prompt : library) present.emplace(identityOf(prompt), &prompt);
        const std::multiset<std::string> slots = slotsHeld();
        for (auto& [identity, model] : prompts) {
            if (model.deletedHere) {
                append(problems, unseenThereProblems(identity, model, conflicts));
                checked(model);
                continue;
            }
            const auto found = present.find(identity);
            if (model.deletedThere) {
                append(problems, deletionProblems(identity, model, found != present.end(), anyKept));
            } else if (found == present.end()) {
                problems.push_back(describe(identity) +
                                   (model.everInLibrary ? " is missing from the library, deleted by neither side"
                                                        : ", added by the other program, never reached the library"));
            }
            if (found != present.end()) {
                append(problems, fieldProblems(identity, model, *found->second, conflicts, slots));
            }
            checked(model);
        }
        return problems;
    }

    std::string describe(Identity identity) const {
        const ModelPrompt& prompt = prompts.at(identity);
        return "prompt #" + std::to_string(identity) + " \"" + prompt.fields[indexOf(Field::title)] + "\" (" +
               prompt.id.value_or("id not known yet") + ")";
    }

private:
    using KeptPrompts = std::multimap<std::string, Json>;  // by id

    // The library holds the prompt as the model does: what it held before is no longer a value to put back.
    static void checked(ModelPrompt& model) {
        for (const Field field : kFields) model.held[indexOf(field)] = {model.fields[indexOf(field)]};
        model.putBack.fill(false);
        model.changedHere.fill(false);
        model.unseenThere.fill(false);
        model.usesChecked = model.usesHere;
        model.editsChecked = model.editsHere;
        model.leftThisStep = false;
        model.inLibraryThisStep = false;
    }

    std::vector<std::string> deletionProblems(Identity identity, ModelPrompt& model, bool present,
                                              const KeptPrompts& kept) {
        const ModelPrompt::DeletedThere& deletion = *model.deletedThere;
        // Edits here since that change the prompt overrule the deletion; those that put back
        // what it held, here or there, may have been saved in between, or not.
        const bool changedSince = model.fields != deletion.fields && model.fields != deletion.fieldsThere;
        if (present) {
            if (changedSince || model.editsHere > deletion.editsHere || deletion.unseenEditsMaybe) {
                model.deletedThere.reset();
                return {};
            }
            return {describe(identity) + " is still in the library, which the other program deleted it from"};
        }
        if (!model.leftThisStep) return {};
        if (changedSince)
            return {describe(identity) +
                    " left the library, though this run edited it since the other program deleted it"};
        const bool usedSince = model.usesHere > deletion.usesHere;
        if (!deletion.wholeLibrary && !usedSince) return {};
        if (isKept(model, kept)) return {};
        return {describe(identity) + ", with " + std::to_string(model.uses) +
                " uses, left the library by the other program's deletion" +
                (deletion.wholeLibrary ? " of every prompt" : ", used here since") +
                ", and no file beside the library keeps it with them"};
    }

    // A prompt deleted here that the other program changed unseen: a conflict file keeps its last value of each such
    // field.
    std::vector<std::string> unseenThereProblems(Identity identity, ModelPrompt& model, const KeptPrompts& conflicts) {
        std::vector<std::string> problems;
        for (const Field field : kFields) {
            const std::size_t at = indexOf(field);
            if (!model.unseenThere[at] || model.deletedThere || model.putBack[at]) continue;
            if (keptWith(conflicts, model.id.value_or(""), field, *model.lastThere[at])) continue;
            problems.push_back(describe(identity) + ", deleted here, lost the other program's " +
                               std::string(nameOf(field)) + " " + *model.lastThere[at] +
                               ", which this run never saw, and no conflict file keeps it");
        }
        return problems;
    }

    static std::vector<std::string> idProblems(Identity identity, ModelPrompt& model, const Prompt& prompt) {
        if (!model.id) model.id = prompt.id();
        if (*model.id == prompt.id()) return {};
        return {"prompt #" + std::to_string(identity) + " \"" + prompt.title + "\" had the id " + *model.id +
                " and now has " + prompt.id()};
    }

    // The quick slots the prompts in the library since the last check held, each once for every prompt that held it.
    std::multiset<std::string> slotsHeld() const {
        std::multiset<std::string> slots;
        for (const auto& [identity, model] : prompts) {
            if (!model.inLibraryThisStep) continue;
            for (const std::string& slot : model.held[indexOf(Field::quickSlot)]) {
                if (!slot.empty()) slots.insert(slot);
            }
        }
        return slots;
    }

    // Whether this run changed the field: the content goes with its variables.
    static bool changedHere(const ModelPrompt& model, Field field) {
        const bool content = field == Field::content || field == Field::variables;
        return content ? model.changedHere[indexOf(Field::content)] || model.changedHere[indexOf(Field::variables)]
                       : model.changedHere[indexOf(field)];
    }

    std::vector<std::string> fieldProblems(Identity identity, ModelPrompt& model, const Prompt& prompt,
                                           const KeptPrompts& conflicts, const std::multiset<std::string>& slots) {
        std::vector<std::string> problems;
        const Fields shown = fieldsOf(prompt);
        for (const Field field : kFields) {
            const std::size_t at = indexOf(field);
            const std::string& expected = model.fields[at];
            const std::string& value = shown[at];
            if (value == expected) continue;
            const bool later = model.changedBy[at] == Side::there;
            const auto& otherSide = later ? model.lastHere : model.lastThere;
            // A side that put back a value the field held made no change a merge can see:
            // the other side's value stands, or one the field held.
            const bool putBack = model.putBack[at] && (otherSide[at] == value || model.held[at].contains(value));
            // A value of the other program's overruled, where this run changed the field or
            // another prompt held the same quick slot meanwhile, is kept in a conflict file.
            const bool overruled =
                changedHere(model, field) || (field == Field::quickSlot && slots.count(expected) > 1);
            if ((later && overruled && keptWith(conflicts, prompt.id(), field, expected)) || putBack) {
                // Either way, the library's value is the field's value from now on.
                model.fields[at] = value;
                model.changedBy[at] = Side::here;
                continue;
            }
            problems.push_back(describe(identity) + ": its " + std::string(nameOf(field)) + " is " + value +
                               ", where " + (model.changedBy[at] == Side::here ? "this run" : "the other program") +
                               " last made it " + expected);
        }
        if (prompt.usageCount != model.uses) {
            problems.push_back(describe(identity) + " counts " + std::to_string(prompt.usageCount) +
                               " uses, where both sides made " + std::to_string(model.uses));
        }
        if (prompt.lastUsedDate.secondsSinceReferenceDate != model.lastUsed) {
            problems.push_back(describe(identity) + " was last used at " +
                               std::to_string(prompt.lastUsedDate.secondsSinceReferenceDate) + ", not at " +
                               std::to_string(model.lastUsed));
        }
        return problems;
    }

    // The prompts of the files kept beside the library whose names hold `marker`, each file
    // a library; those that are none (a version cut short, kept aside) hold none.
    static KeptPrompts keptPrompts(const std::map<std::string, std::string>& kept, std::string_view marker) {
        KeptPrompts found;
        for (const auto& [name, bytes] : kept) {
            if (name.find(marker) == std::string::npos) continue;
            const std::optional<Json> library = readStrictly(bytes);
            if (!library || !library->is_array()) continue;
            for (const Json& prompt : *library) found.emplace(prompt.at("id").get<std::string>(), prompt);
        }
        return found;
    }

    static bool keptWith(const KeptPrompts& kept, const std::string& id, Field field, const std::string& value) {
        const auto [first, last] = kept.equal_range(id);
        for (auto each = first; each != last; ++each) {
            if (fieldsOf(each->second)[indexOf(field)] == value) return true;
        }
        return false;
    }

    static bool isKept(const ModelPrompt& model, const KeptPrompts& kept) {
        const auto [first, last] = kept.equal_range(model.id.value_or(""));
        for (auto each = first; each != last; ++each) {
            if (each->second.at("usageCount") == model.uses) return true;
        }
        return false;
    }

    // Deleted in the other program's versions since the library took the last one.
    std::set<Identity> deletedSinceTaken_;
    // The number of the version the other program makes now.
    int versionThere_ = 1;
};

}  // namespace quorvel::road
