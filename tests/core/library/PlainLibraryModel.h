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
enum class Field { title, content, tags, category, favorite, archived, quickSlot, displayOrder };
inline constexpr std::array kFields = {Field::title,    Field::content,  Field::tags,      Field::category,
                                       Field::favorite, Field::archived, Field::quickSlot, Field::displayOrder};
using Fields = std::array<std::string, kFields.size()>;

inline constexpr std::size_t indexOf(Field field) { return static_cast<std::size_t>(field); }

inline std::string_view nameOf(Field field) {
    constexpr std::array<std::string_view, kFields.size()> names = {"title",    "content",  "tags",       "category",
                                                                    "favorite", "archived", "quick slot", "order"};
    return names[indexOf(field)];
}

// Neither side ever edits a prompt's creation date: it names the prompt, whatever its id.
using Identity = std::int64_t;

inline Identity identityOf(const Prompt& prompt) { return std::llround(prompt.createdDate.secondsSinceReferenceDate); }
inline Identity identityOf(const Json& stored) { return std::llround(stored.at("createdDate").get<double>()); }

inline std::string tagsText(const std::set<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) text += tag + '\n';
    return text;
}

inline Fields fieldsOf(const Prompt& prompt) {
    return {prompt.title,
            prompt.content,
            tagsText(prompt.tags),
            prompt.category ? "=" + *prompt.category : "",
            prompt.isFavorite ? "yes" : "no",
            prompt.isArchived ? "yes" : "no",
            prompt.quickSlot ? std::to_string(*prompt.quickSlot) : "",
            std::to_string(prompt.displayOrder)};
}

// A prompt as another program stores it; every member this reads is there and readable.
inline Fields fieldsOf(const Json& stored) {
    std::set<std::string> tags;
    for (const Json& tag : stored.at("tags")) tags.insert(tag.get<std::string>());
    const auto category = stored.find("category");
    const auto slot = stored.find("quickSlot");
    return {stored.at("title").get<std::string>(),
            stored.at("content").get<std::string>(),
            tagsText(tags),
            category != stored.end() ? "=" + category->get<std::string>() : "",
            stored.at("isFavorite").get<bool>() ? "yes" : "no",
            stored.at("isArchived").get<bool>() ? "yes" : "no",
            slot != stored.end() ? std::to_string(slot->get<std::int64_t>()) : "",
            std::to_string(stored.at("displayOrder").get<std::int64_t>())};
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
    // The values the file held as this run wrote or read it, since the last check.
    std::array<std::set<std::string>, kFields.size()> filed;
    std::int64_t uses = 0;
    double lastUsed = 0;
    bool deletedHere = false;
    bool inLibrary = false;
    // Changed in another program's version the library has not taken yet.
    bool pendingThere = false;
    // Left the file by a merge of another program's version: whether that version deleted
    // every prompt, and whether this run had changed it since the file last held it.
    struct DeletedThere {
        bool wholeLibrary = false;
        bool changedHere = false;
    };
    std::optional<DeletedThere> deletedThere;
    // Left the library this step by a deletion there that is to be kept in a file.
    bool toBeKept = false;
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
        prompt.uses = uses;
        prompt.lastUsed = lastUsed;
        if (side == Side::there) prompt.pendingThere = true;
    }

    // The fields `side` gave the prompt that differ from what it held.
    void change(Side side, Identity identity, const Fields& before, const Fields& after) {
        ModelPrompt& prompt = prompts.at(identity);
        if (before == after) return;
        for (const Field field : kFields) {
            if (before[indexOf(field)] == after[indexOf(field)]) continue;
            prompt.fields[indexOf(field)] = after[indexOf(field)];
            prompt.changedBy[indexOf(field)] = side;
            (side == Side::here ? prompt.lastHere : prompt.lastThere)[indexOf(field)] = after[indexOf(field)];
        }
        if (side == Side::there) prompt.pendingThere = true;
    }

    // Uses made at `date` by the clock of the side that made them: the last use is the latest date recorded.
    void use(Side side, Identity identity, std::int64_t count, double date) {
        ModelPrompt& prompt = prompts.at(identity);
        prompt.uses += count;
        prompt.lastUsed = std::max(prompt.lastUsed, date);
        if (side == Side::there) prompt.pendingThere = true;
    }

    void deleteHere(Identity identity) { prompts.at(identity).deletedHere = true; }

    // This run wrote the file (or found it holding what it saves): `written` as the file
    // holds it now, while the library is `library`; `mergedVersion`, the other program's
    // bytes the save merged, if it merged them. What the file held before and that version
    // left out, it deleted; this run had changed it since where the library differs.
    void fileWritten(const std::vector<Prompt>& written, const std::vector<Prompt>& library,
                     const std::optional<std::string>& mergedVersion) {
        std::map<Identity, const Prompt*> now;
        for (const Prompt& prompt : written) {
            // One made by neither side is for observe() to tell.
            if (prompts.contains(identityOf(prompt))) now.emplace(identityOf(prompt), &prompt);
        }
        if (mergedVersion) {
            const bool wholeLibrary = isEmptyArray(*mergedVersion);
            std::map<Identity, const Prompt*> here;
            for (const Prompt& prompt : library) here.emplace(identityOf(prompt), &prompt);
            for (const auto& [identity, filed] : fileHolds_) {
                ModelPrompt& prompt = prompts.at(identity);
                const auto ours = here.find(identity);
                if (now.contains(identity) || ours == here.end()) continue;
                const bool changedHere =
                    fieldsOf(*ours->second) != fieldsOf(filed) || ours->second->usageCount != filed.usageCount;
                prompt.deletedThere = ModelPrompt::DeletedThere{wholeLibrary, changedHere};
            }
        }
        fileHolds_.clear();
        for (const auto& [identity, prompt] : now) {
            ModelPrompt& model = prompts.at(identity);
            model.deletedThere.reset();
            const Fields filed = fieldsOf(*prompt);
            for (const Field field : kFields) model.filed[indexOf(field)].insert(filed[indexOf(field)]);
            fileHolds_.emplace(identity, *prompt);
        }
    }

    // The library has taken every change of another program's version.
    void tookVersionThere() {
        for (auto& [identity, prompt] : prompts) prompt.pendingThere = false;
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
                    model.toBeKept = model.deletedThere->wholeLibrary || model.deletedThere->changedHere;
                }
            }
            model.inLibrary = inLibrary;
        }
        return problems;
    }

    // Once the library took another program's last version and saved it: each prompt
    // present holds the later side's value of each field (or this run's, with the other
    // program's kept in a conflict file), every use of both sides, and what left the
    // library to be kept is in a file kept beside it (`kept`: the files this step, by name).
    std::vector<std::string> check(const std::vector<Prompt>& library, const std::map<std::string, std::string>& kept) {
        std::vector<std::string> problems;
        const KeptPrompts conflicts = keptPrompts(kept, ".conflict-");
        const KeptPrompts anyKept = keptPrompts(kept, "");
        for (const Prompt& prompt : library) {
            const auto model = prompts.find(identityOf(prompt));
            if (model == prompts.end()) continue;
            append(problems, fieldProblems(model->first, model->second, prompt, conflicts));
        }
        for (auto& [identity, model] : prompts) {
            if (model.toBeKept && !isKept(model, anyKept)) {
                problems.push_back(describe(identity) + ", with " + std::to_string(model.uses) +
                                   " uses, left the library by the other program's deletion" +
                                   (model.deletedThere->wholeLibrary ? " of every prompt" : " after a change here") +
                                   ", and no file beside the library keeps it");
            }
            model.toBeKept = false;
        }
        fileHoldsTheLibrary(library);
        return problems;
    }

    std::string describe(Identity identity) const {
        const ModelPrompt& prompt = prompts.at(identity);
        return "prompt #" + std::to_string(identity) + " \"" + prompt.fields[indexOf(Field::title)] + "\" (" +
               prompt.id.value_or("id not known yet") + ")";
    }

private:
    // Once checked, the file holds the library: the values it held before are no longer
    // the file's for a side to put back.
    void fileHoldsTheLibrary(const std::vector<Prompt>& library) {
        for (auto& [identity, model] : prompts) {
            for (auto& values : model.filed) values.clear();
        }
        for (const Prompt& prompt : library) {
            const auto model = prompts.find(identityOf(prompt));
            if (model == prompts.end()) continue;
            const Fields filed = fieldsOf(prompt);
            for (const Field field : kFields) model->second.filed[indexOf(field)].insert(filed[indexOf(field)]);
        }
    }

    using KeptPrompts = std::multimap<std::string, Prompt>;  // by id

    static bool isEmptyArray(const std::string& bytes) {
        const auto parsed = parseJson(bytes);
        return parsed && parsed->is_array() && parsed->empty();
    }

    static std::vector<std::string> idProblems(Identity identity, ModelPrompt& model, const Prompt& prompt) {
        if (!model.id) model.id = prompt.id();
        if (*model.id == prompt.id()) return {};
        return {"prompt #" + std::to_string(identity) + " \"" + prompt.title + "\" had the id " + *model.id +
                " and now has " + prompt.id()};
    }

    std::vector<std::string> fieldProblems(Identity identity, ModelPrompt& model, const Prompt& prompt,
                                           const KeptPrompts& conflicts) {
        std::vector<std::string> problems;
        const Fields shown = fieldsOf(prompt);
        for (const Field field : kFields) {
            const std::string& expected = model.fields[indexOf(field)];
            const std::string& value = shown[indexOf(field)];
            if (value == expected) continue;
            const bool later = model.changedBy[indexOf(field)] == Side::there;
            const auto& otherSide = later ? model.lastHere : model.lastThere;
            // A side that put back what the file held made no change: the other side's
            // value stands, or the file's.
            const bool putBack = model.filed[indexOf(field)].contains(expected) &&
                                 (otherSide[indexOf(field)] == value || model.filed[indexOf(field)].contains(value));
            if ((later && keptWith(conflicts, prompt.id(), field, expected)) || putBack) {
                // Either way, the library's value is the field's value from now on.
                model.fields[indexOf(field)] = shown[indexOf(field)];
                model.changedBy[indexOf(field)] = Side::here;
                continue;
            }
            problems.push_back(describe(identity) + ": its " + std::string(nameOf(field)) + " is \"" + value +
                               "\", where " +
                               (model.changedBy[indexOf(field)] == Side::here ? "this run" : "the other program") +
                               " last made it \"" + expected + "\"");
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
            for (Prompt& prompt : decodePrompts(bytes).prompts) found.emplace(prompt.id(), std::move(prompt));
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
            if (each->second.usageCount == model.uses) return true;
        }
        return false;
    }

    // What the file holds as this run last wrote or read it.
    std::map<Identity, Prompt> fileHolds_;
};

}  // namespace quorvel::road
