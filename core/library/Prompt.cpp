/*
 * Builds, copies, writes and reads prompt records. The public constructor repairs every text to
 * valid UTF-8 and derives the variables from the repaired content. fromJson instead goes through
 * the private Decoded constructor and assigns the values as read, keeping the stored variables
 * rather than extracting them again. jsonText dumps the plain members, then splices in the
 * pre-rendered texts of the nested enhancements and variables and finally the unknown members, so
 * members this version does not model survive a round trip at every level. Equality and hashing go
 * field by field through PromptFields.
 */
#include "library/Prompt.h"

#include <algorithm>
#include <limits>

#include "common/LineBreaks.h"
#include "common/UnicodeText.h"
#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/JsonObjectReader.h"
#include "library/PlaceholderRenderer.h"
#include "library/PromptFields.h"
#include "library/UuidText.h"

namespace quorvel {

namespace {

// Two tags whose repaired forms are equal become one element, so the result can be smaller than
// the input.
std::set<std::string> repairedSet(const std::set<std::string>& texts) {
    std::set<std::string> repaired;
    for (const std::string& text : texts) repaired.insert(repairedUtf8(text));
    return repaired;
}

// Taken by value so each enhancement can be moved out. When two identifiers repair to the same
// key, emplace keeps the one met first in the original key order and drops the other.
std::map<std::string, Enhancement> repairedKeys(std::map<std::string, Enhancement> enhancements) {
    std::map<std::string, Enhancement> repaired;
    for (auto& [identifier, enhancement] : enhancements) {
        repaired.emplace(repairedUtf8(identifier), std::move(enhancement));
    }
    return repaired;
}

}  // namespace

// Members initialize in declaration order, and `variables` reads `this->content`, the repaired
// member rather than the parameter; that holds only while `content` is declared before
// `variables`. An id that canonicalUuid rejects is kept as its repaired text instead of failing.
Prompt::Prompt(UuidSource& uuids, std::string id, std::string title, std::string content, std::set<std::string> tags,
               std::optional<std::string> category, Enhancement defaultEnhancement, bool isFavorite, bool isArchived,
               std::optional<std::int64_t> quickSlot, Date createdDate, Date lastUsedDate, std::int64_t usageCount,
               std::map<std::string, Enhancement> perAppEnhancements, std::int64_t displayOrder,
               const std::vector<Variable>& storedVariables)
    : title(repairedUtf8(title)),
      content(repairedUtf8(content)),
      tags(repairedSet(tags)),
      category(category ? std::optional(repairedUtf8(*category)) : std::nullopt),
      defaultEnhancement(std::move(defaultEnhancement)),
      variables(Variable::extractVariables(this->content, uuids, storedVariables)),
      isFavorite(isFavorite),
      isArchived(isArchived),
      quickSlot(quickSlot),
      createdDate(createdDate),
      lastUsedDate(lastUsedDate),
      usageCount(usageCount),
      perAppEnhancements(repairedKeys(std::move(perAppEnhancements))),
      displayOrder(displayOrder),
      id_(canonicalUuid(id).value_or(repairedUtf8(id))) {
    logDebug("Created: " + this->title + " with " + std::to_string(variables.size()) + " variables",
             LogCategory::prompt);
}

// Sets only the id, the default enhancement and the scalar members that would otherwise start
// uninitialized; fromJson assigns every other field right after. The id is taken as given, since
// fromJson passes the canonical form.
Prompt::Prompt(Decoded, std::string id, Enhancement defaultEnhancement)
    : defaultEnhancement(std::move(defaultEnhancement)),
      isFavorite(false),
      isArchived(false),
      usageCount(0),
      displayOrder(0),
      id_(std::move(id)) {}

// Unlike the constructor, the new id is neither canonicalized nor repaired, and the variables are
// copied rather than extracted again.
Prompt Prompt::withId(std::string id) const {
    Prompt copy = *this;
    copy.id_ = std::move(id);
    return copy;
}

// The prompt's own unknown members and those of its default enhancement are replaced outright.
// Per-application enhancements and variables take them only where `stored` has one with the same
// identifier or name; the others keep their own. Among stored variables sharing a name, the first
// one wins.
void Prompt::keepUnknownMembersOf(const Prompt& stored) {
    unknownMembers = stored.unknownMembers;
    defaultEnhancement.unknownMembers = stored.defaultEnhancement.unknownMembers;
    for (auto& [identifier, enhancement] : perAppEnhancements) {
        const auto found = stored.perAppEnhancements.find(identifier);
        if (found != stored.perAppEnhancements.end()) enhancement.unknownMembers = found->second.unknownMembers;
    }
    for (Variable& variable : variables) {
        const auto found = std::find_if(stored.variables.begin(), stored.variables.end(),
                                        [&](const Variable& each) { return each.name() == variable.name(); });
        if (found != stored.variables.end()) variable.unknownMembers = found->unknownMembers;
    }
}

void Prompt::recordUsage(const Clock& clock) {
    // Saturates: at INT64_MAX the count stays put, but the last-use date still advances.
    if (usageCount < std::numeric_limits<std::int64_t>::max()) ++usageCount;
    takeLastUse(clock.now());
    logDebug("Used: " + title + ", count: " + std::to_string(usageCount), LogCategory::prompt);
}

// Example: lastUsedDate 100 and date 90 leaves 100, so a clock running behind never moves the date
// back.
void Prompt::takeLastUse(Date date) { lastUsedDate = std::max(lastUsedDate, date); }

// Leading line breaks are dropped first, so "\n\nHello\nWorld" gives "Hello".
std::string Prompt::firstLine() const { return std::string(firstLineOf(withoutLeadingLineBreaks(content))); }

std::string Prompt::renderedContent(const std::map<std::string, std::string>& values, const DateText& dateText,
                                    const Clock& clock) const {
    return renderPlaceholders(content, variables, values, dateText, clock);
}

// Nested enhancements and variables render to text themselves, carrying their own unknown members,
// so they are spliced in as text after the dump rather than built as Json values.
std::string Prompt::jsonText() const {
    std::vector<std::string> variableTexts;
    for (const Variable& variable : variables) variableTexts.push_back(variable.jsonText());
    std::map<std::string, std::string> enhancementTexts;
    for (const auto& [identifier, enhancement] : perAppEnhancements) {
        enhancementTexts.emplace(identifier, enhancement.jsonText());
    }
    // Starts as an empty object and gets one member per application identifier, in map order.
    std::string enhancementsText = "{}";
    addMemberTexts(enhancementsText, enhancementTexts);
    Json object{
        {"id", id_},
        {"title", title},
        {"content", content},
        {"tags", tags},
        {"isFavorite", isFavorite},
        {"isArchived", isArchived},
        {"createdDate", createdDate.secondsSinceReferenceDate},
        {"lastUsedDate", lastUsedDate.secondsSinceReferenceDate},
        {"usageCount", usageCount},
        {"displayOrder", displayOrder},
    };
    // Absent optionals write no key at all, which is what fromJson's optional reads expect.
    if (category) object["category"] = *category;
    if (quickSlot) object["quickSlot"] = *quickSlot;
    std::string text = dumpJson(object);
    addMemberTexts(text, {{"defaultEnhancement", defaultEnhancement.jsonText()},
                          {"variables", jsonArrayText(variableTexts)},
                          {"perAppEnhancements", std::move(enhancementsText)}});
    // Unknown members go in last, after every modelled member.
    unknownMembers.addTo(text);
    return text;
}

std::optional<Prompt> Prompt::fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                       std::string& error) {
    // The reader keeps the first failure; later reads are made regardless, and every loop below
    // stops as soon as the reader fails.
    JsonObjectReader reader(value, std::move(text), path, error);
    const std::string idText = reader.string("id");
    const auto id = canonicalUuid(idText);
    // Checked only while the reader is still ok, so a missing or mistyped "id" is reported as such
    // and not as a bad UUID.
    if (reader.ok() && !id) reader.fail("not a UUID: \"" + idText + "\" at " + reader.childPath("id"));
    std::string title = reader.string("title");
    std::string content = reader.string("content");

    std::set<std::string> tags;
    const Json& tagValues = reader.array("tags");
    // Duplicate tags collapse into the set.
    for (std::size_t index = 0; index < tagValues.size() && reader.ok(); ++index) {
        if (auto tag = reader.stringElement(tagValues, "tags", index)) tags.insert(std::move(*tag));
    }
    auto category = reader.optionalString("category");

    std::optional<Enhancement> defaultEnhancement;
    // Enhancement::fromJson gets the same `error` the reader was built with; its failure must
    // leave reader.ok() false, since the prompt is built from *defaultEnhancement once reader.ok()
    // holds.
    if (reader.ok()) {
        const Json& enhancementValue = reader.object("defaultEnhancement");
        if (reader.ok()) {
            defaultEnhancement = Enhancement::fromJson(
                enhancementValue, [&reader] { return reader.memberText("defaultEnhancement"); },
                reader.childPath("defaultEnhancement"), error);
        }
    }

    std::vector<Variable> variables;
    const Json& variableValues = reader.array("variables");
    for (std::size_t index = 0; index < variableValues.size() && reader.ok(); ++index) {
        // The element's text is fetched lazily, through the lambda, only when the variable decoder
        // asks for it.
        auto variable = Variable::fromJson(
            variableValues[index], [&reader, index] { return reader.elementText("variables", index); },
            elementPath(reader.childPath("variables"), index), error);
        if (variable) variables.push_back(std::move(*variable));
    }

    const bool isFavorite = reader.boolean("isFavorite");
    const bool isArchived = reader.boolean("isArchived");
    const auto quickSlot = reader.optionalInteger("quickSlot");
    const double createdDate = reader.number("createdDate");
    const double lastUsedDate = reader.number("lastUsedDate");
    const std::int64_t usageCount = reader.integer("usageCount");

    std::map<std::string, Enhancement> perAppEnhancements;
    const Json& enhancementValues = reader.object("perAppEnhancements");
    // Identifiers are kept as written, without the UTF-8 repair the public constructor applies to
    // keys.
    for (auto entry = enhancementValues.begin(); entry != enhancementValues.end() && reader.ok(); ++entry) {
        const std::string& identifier = entry.key();
        auto enhancement = Enhancement::fromJson(
            entry.value(), [&reader, &identifier] { return reader.memberText("perAppEnhancements", identifier); },
            reader.childPath("perAppEnhancements") + "." + identifier, error);
        if (enhancement) perAppEnhancements.emplace(entry.key(), std::move(*enhancement));
    }
    const std::int64_t displayOrder = reader.integer("displayOrder");
    // One check covers every read above: any failure discards the whole prompt.
    if (!reader.ok()) return std::nullopt;

    // *id is set here: a rejected id text would have failed the reader when it was checked.
    Prompt decoded(Decoded{}, *id, std::move(*defaultEnhancement));
    decoded.title = std::move(title);
    decoded.content = std::move(content);
    decoded.tags = std::move(tags);
    decoded.category = std::move(category);
    decoded.variables = std::move(variables);
    decoded.isFavorite = isFavorite;
    decoded.isArchived = isArchived;
    decoded.quickSlot = quickSlot;
    decoded.createdDate = Date{createdDate};
    decoded.lastUsedDate = Date{lastUsedDate};
    decoded.usageCount = usageCount;
    decoded.perAppEnhancements = std::move(perAppEnhancements);
    decoded.displayOrder = displayOrder;
    decoded.unknownMembers = reader.unknownMembers();
    return decoded;
}

// Stops as soon as every id is found; `found` ignores later prompts with an id already placed.
// Example: ids {A,B} and prompts [A,C,A,B] give [0,3], and the scan ends at index 3.
std::vector<std::size_t> firstPositionsOf(const std::set<std::string>& ids, const std::vector<Prompt>& prompts) {
    std::vector<std::size_t> positions;
    std::set<std::string> found;
    for (std::size_t index = 0; index < prompts.size() && found.size() < ids.size(); ++index) {
        const std::string& id = prompts[index].id();
        if (ids.contains(id) && found.insert(id).second) positions.push_back(index);
    }
    return positions;
}

// The id must match byte for byte; every other field is compared by fieldEqual, canonically where
// it is text.
bool Prompt::operator==(const Prompt& other) const {
    return id_ == other.id_ && std::all_of(kPromptFields.begin(), kPromptFields.end(),
                                           [&](PromptField field) { return fieldEqual(field, *this, other); });
}

// Each field is digested on its own, through the same canonical forms fieldEqual compares, and its
// value fed in as a number after the id.
std::size_t Prompt::hashValue() const {
    KeyedDigest digest;
    digest.text(id_);
    for (const PromptField field : kPromptFields) digest.number(fieldDigest(field, *this));
    return digest.value();
}

}  // namespace quorvel
