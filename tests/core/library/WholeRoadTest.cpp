#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "core/library/PlainLibraryModel.h"
#include "library/PromptStore.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using road::Identity;
using road::Side;

// The library file as the store sees it, through which the test follows each save and
// lets another program write while one is under way.
class WatchedLibraryFile final : public LibraryFile {
public:
    explicit WatchedLibraryFile(InMemoryLibraryFile& file) : file_(file) {}

    // Told the bytes of another program's version each time a save is to merge one, and
    // when a save wrote the file (whether it merged such a version, and the bytes written).
    std::function<void(const std::string& theirs)> onShown;
    std::function<void(bool merged, const std::string& bytes)> onWritten;
    // Run once: right after the next merge read another program's version, before its result is written.
    std::function<void()> duringNextMerge;
    // Run once: right after the next save wrote the file, before the main loop hears of it.
    std::function<void()> afterNextWrite;

    std::string location() const override { return file_.location(); }
    Contents read() override { return file_.read(); }
    void leaveToItsWriter() override { file_.leaveToItsWriter(); }
    bool isReadOnly() const override { return file_.isReadOnly(); }
    FileSaveOutcome waitForSaves() override { return file_.waitForSaves(); }
    std::optional<std::string> keepCopy(std::string_view bytes, std::string_view purpose, std::string& error) override {
        return file_.keepCopy(bytes, purpose, error);
    }
    std::optional<std::string> keepAside(std::string& error) override { return file_.keepAside(error); }

    void save(Save save, Completion done) override {
        // What a save writes is what it made last, its own library or a merge.
        save.produce = [this, produce = std::move(save.produce)] { return made_ = produce(); };
        save.merge = [this, merge = std::move(save.merge)](std::string theirs) {
            onShown(theirs);
            MergeDecision decision = merge(std::move(theirs));
            made_ = decision.bytes;
            runOnce(duringNextMerge);
            return decision;
        };
        save.written = [this, written = std::move(save.written)](bool wasMerged) {
            written(wasMerged);
            onWritten(wasMerged, made_);
            runOnce(afterNextWrite);
        };
        file_.save(std::move(save), std::move(done));
    }

private:
    static void runOnce(std::function<void()>& hook) {
        if (hook) std::exchange(hook, nullptr)();
    }

    InMemoryLibraryFile& file_;
    std::string made_;
};

// How another program puts a version into the file.
enum class Write { rename, inPlace, inPlaceKeepingTheModificationTime };

// What another program's version may hold in one prompt: a member this version does not
// model with a value it reads only once repaired, or a member it cannot read.
struct Oddity {
    const char* what;
    const char* member;
    const char* text;  // the member's value as written; none: the member is left out
};
constexpr Oddity kOddities[] = {
    {"invalid UTF-8 in a member not modelled", "x-odd", "\"\xff\xfe odd\""},
    {"a lone surrogate in a member not modelled", "x-odd", "\"\\ud800\""},
    {"a number beyond double range in a member not modelled", "x-odd", "1e999"},
    {"a count that is no number", "usageCount", "\"many\""},
    {"a count beyond 64 bits", "usageCount", "123456789012345678901234567890"},
    {"a null title", "title", "null"},
    {"no order", "displayOrder", nullptr},
};
constexpr std::size_t kFirstUnreadable = 3;  // the oddities from here on make a prompt unreadable
constexpr const char* kMarker = "\"@odd@\"";

// Past this many prompts either side deletes more than it adds.
constexpr std::size_t kCrowded = 16;

// The whole road a library takes between this run and another program sharing its file:
// the real store, its saves and the file rule, on files in memory, against a plain model
// of both sides, told each side's moves where the test makes them. Each step, this run
// pastes (at times counting the use once a merge landed), edits, gives quick slots, adds
// and deletes, and another program writes versions made from the file with edits of its
// own, odd bytes and layouts, by rename or in place, before, during and after this run's
// saves and at their edges, and while this run starts. Once the library took the last
// version, it is checked against the model.
class WholeRoadTest : public testing::Test {
protected:
    WholeRoadTest() {
        file.onShown = [this](const std::string& bytes) {
            if (bytes != writtenThere) {
                problems.push_back("a save was shown as the other program's version bytes it never wrote: " +
                                   bytes.substr(0, 200));
            }
            shownTheirs = bytes == theirBytes;
            shownVersion = shownTheirs ? std::optional(model.lastVersionThere()) : std::nullopt;
        };
        // A version is taken once the merge with it is written; its last one, unless it wrote another meanwhile.
        file.onWritten = [this](bool merged, const std::string& bytes) {
            knownHere = bytes;
            if (!merged) return;
            if (const std::optional<int> shown = std::exchange(shownVersion, std::nullopt)) {
                model.tookVersionThere(*shown);
            }
            if (!std::exchange(shownTheirs, false)) return;
            theirsTaken = true;
            model.tookLastVersionThere();
        };
    }

    static std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
    }

    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    std::size_t below(std::size_t count) { return random() % count; }
    std::string word() {
        static const char* const words[] = {"alpha",  "beta",       "gamma",      "Ünïcode",
                                            "日本語", "naïve café", "🙂 smile", "x"};
        return words[below(std::size(words))];
    }

    // The library another program wrote before this run started, and the store over it.
    void start() {
        for (int index = 0; index < 8; ++index) addThere();
        const std::string bytes = withOddBytes();
        const std::string cut = chance(50) ? bytes.substr(0, below(bytes.size())) : bytes;
        // Only white space left to write: the version is whole already.
        const bool cutShort = bytes.find_first_not_of(" \t\r\n", cut.size()) != std::string::npos;
        // Still writing it as the store starts: it finishes while the start waits, or after it.
        const bool pausesPastTheWait = cutShort && chance(20);
        if (cutShort) {
            note("there: wrote " + std::to_string(cut.size()) + " of its " + std::to_string(bytes.size()) +
                 " bytes, the rest " + (pausesPastTheWait ? "once this run started" : "as this run starts"));
            writeThere(Write::rename, cut, false);
            stillWriting = bytes;
            if (!pausesPastTheWait)
                env.libraryFile.whilePaused = [this](std::chrono::milliseconds) { finishWriting(); };
        } else {
            writeThere(Write::rename, bytes);
        }
        env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), PromptStore::kDefaultsVersion);
        store = std::make_unique<PromptStore>(env.loop, env.clock, env.uuids, env.preferences, file, builtIns);
        env.libraryFile.whilePaused = nullptr;
        if (knownHere.empty()) knownHere = env.libraryFile.bytes().value_or("");
        if (cutShort && env.libraryFile.pauses.empty()) {
            problems.push_back("the store started without waiting for a file still being written");
        }
        if (pausesPastTheWait) return finishWritingOnceStarted(cut);
        // Read as the store was built.
        model.tookLastVersionThere();
        theirsTaken = true;
        observe();
    }

    // The store started with the built-in prompts, its own version, which the file replaces once it can be read.
    void finishWritingOnceStarted(const std::string& cut) {
        for (const Prompt& prompt : builtIns.prompts()) builtInIds.insert(prompt.id());
        env.loop.advance(PromptStore::kSaveDelay + RetryDelay::first);
        if (env.libraryFile.bytes() != cut) problems.push_back("the store wrote over a file still being written");
        observe();
        finishWriting();
        settle();
        for (const Prompt& prompt : store->prompts.get()) {
            if (builtInIds.contains(prompt.id())) {
                problems.push_back("the built-in prompt \"" + prompt.title + "\" stayed once the file could be read");
            }
        }
        builtInIds.clear();
        observe();
        road::append(problems, model.check(store->prompts.get(), env.libraryFile.copies()));
        env.libraryFile.removeCopies();
    }

    void finishWriting() {
        if (const std::optional<std::string> rest = std::exchange(stillWriting, std::nullopt)) {
            writeThere(Write::inPlace, *rest);
        }
    }

    // One step: a few moves of either side, the library left to take the last version, the check.
    void step() {
        moves.clear();
        for (std::size_t count = 1 + below(5); count > 0; --count) {
            switch (below(8)) {
                case 0:
                case 1:
                case 2: actHere(); break;
                case 3:
                case 4: writeAVersionThere(); break;
                case 5: waitAWhile(); break;
                case 6: holdOrReleaseTheSaves(); break;
                case 7: writeWhileASaveIsUnderWay(); break;
            }
        }
        settle();
        road::append(problems, model.check(store->prompts.get(), env.libraryFile.copies()));
        env.libraryFile.removeCopies();
    }

    void note(std::string move) { moves.push_back(std::move(move)); }

    // While the store holds the built-in prompts it started with, the model is shown the library without them.
    void observe() {
        const std::vector<Prompt>& library = store->prompts.get();
        if (builtInIds.empty()) return road::append(problems, model.observe(library));
        std::vector<Prompt> ofBothSides;
        std::copy_if(library.begin(), library.end(), std::back_inserter(ofBothSides),
                     [this](const Prompt& prompt) { return !builtInIds.contains(prompt.id()); });
        road::append(problems, model.observe(ofBothSides));
    }

    // This run.

    void actHere() {
        const std::vector<Prompt>& library = store->prompts.get();
        const int roll = static_cast<int>(below(100));
        const bool crowded = library.size() > kCrowded;
        if (library.empty() || roll < (crowded ? 3 : 12)) return addHere();
        const Prompt prompt = library[below(library.size())];
        const Identity identity = road::identityOf(prompt);
        if (!model.prompts.contains(identity)) return;  // observe() said so
        if (roll < 45 && chance(15)) {
            pasteWhileAMergeLands(identity);
        } else if (roll < 45) {
            store->recordUsage(prompt);
            note("here: pasted " + model.describe(identity));
            model.use(Side::here, identity, 1, env.clock.now().secondsSinceReferenceDate);
        } else if (roll < 75) {
            editHere(prompt);
        } else if (roll < (crowded ? 75 : 88)) {
            giveASlotHere(prompt);
        } else {
            note("here: deleted " + model.describe(identity));
            store->deletePrompt(prompt);
            model.deleteHere(identity);
            if (find(identity)) problems.push_back(model.describe(identity) + " is still in the library just deleted");
        }
    }

    // A paste whose use is counted once its text is in place, while a save (another paste's)
    // merges a version of the other program's, which at times deletes the prompt pasted.
    void pasteWhileAMergeLands(Identity identity) {
        env.loop.runUntilIdle();
        const std::optional<Prompt> pasted = find(identity);
        if (!pasted) return;
        note("here: began pasting " + model.describe(identity));
        const bool deleting = chance(60);
        writeAVersionThere(false, [this, identity, deleting] { deleteOrUseThere(identity, deleting); });
        store->saveNow();
        env.loop.advance(PromptStore::kSaveDelay);
        observe();
        store->recordUsage(*pasted);
        model.use(Side::here, identity, 1, env.clock.now().secondsSinceReferenceDate);
        note("here: pasted " + model.describe(identity) + ", the paste done");
    }

    std::optional<Prompt> find(Identity identity) {
        for (const Prompt& prompt : store->prompts.get()) {
            if (road::identityOf(prompt) == identity) return prompt;
        }
        return std::nullopt;
    }

    const Prompt& current(Identity identity) {
        for (const Prompt& prompt : store->prompts.get()) {
            if (road::identityOf(prompt) == identity) return prompt;
        }
        throw std::logic_error("no prompt #" + std::to_string(identity) + " in the library");
    }

    void addHere() {
        const Identity identity = ++lastIdentity;
        const Date created{static_cast<double>(identity)};
        const Prompt added(env.uuids, env.uuids.newUuid(), word(), word(), {}, std::nullopt,
                           Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, created, created,
                           0, {}, 0);
        // Appended after the highest display order.
        road::Fields asked = road::fieldsOf(added);
        asked[road::indexOf(road::Field::displayOrder)] = std::to_string(nextDisplayOrder());
        if (!store->addPrompt(added).accepted()) return;
        model.add(Side::here, identity, added.id(), asked, 0, created.secondsSinceReferenceDate);
        note("here: added " + model.describe(identity));
        tookAsAsked(identity, asked);
    }

    std::int64_t nextDisplayOrder() {
        const std::vector<Prompt>& library = store->prompts.get();
        const auto highest = std::max_element(
            library.begin(), library.end(),
            [](const Prompt& one, const Prompt& other) { return one.displayOrder < other.displayOrder; });
        return highest == library.end() ? 0 : highest->displayOrder + 1;
    }

    // Replaces the prompt as an editor does, and tells the model what changed.
    void updateHere(Prompt edited) {
        const Identity identity = road::identityOf(edited);
        const road::Fields before = road::fieldsOf(current(identity));
        if (!store->updatePrompt(edited).accepted()) return;
        const road::Fields asked = road::fieldsOf(edited);
        model.change(Side::here, identity, before, asked);
        tookAsAsked(identity, asked);
    }

    // The store holds the prompt as this run asked for it.
    void tookAsAsked(Identity identity, const road::Fields& asked) {
        const std::optional<Prompt> stored = find(identity);
        if (!stored || road::fieldsOf(*stored) != asked) {
            problems.push_back(model.describe(identity) + " is not as this run just made it in the library");
        }
    }

    void editHere(Prompt edited) {
        switch (below(7)) {
            case 0: edited.title = word(); break;
            case 1: edited.content = word() + " " + word(); break;
            case 2: edited.tags = {word()}; break;
            case 3: edited.category = chance(70) ? std::optional(word()) : std::nullopt; break;
            case 4: edited.isFavorite = !edited.isFavorite; break;
            case 5: edited.isArchived = !edited.isArchived; break;
            case 6: edited.displayOrder = static_cast<std::int64_t>(below(30)); break;
        }
        updateHere(edited);
        note("here: edited " + model.describe(road::identityOf(edited)));
    }

    // As the Quick Slots tab does: the slot is taken from whichever prompt held it.
    void giveASlotHere(Prompt prompt) {
        const std::int64_t slot = 1 + static_cast<std::int64_t>(below(9));
        if (prompt.quickSlot && chance(30)) {
            prompt.quickSlot = std::nullopt;
            note("here: took the quick slot of " + model.describe(road::identityOf(prompt)));
            return updateHere(prompt);
        }
        const std::vector<Prompt> library = store->prompts.get();
        for (Prompt holder : library) {
            if (holder.quickSlot != slot || holder.id() == prompt.id()) continue;
            holder.quickSlot = std::nullopt;
            updateHere(holder);
        }
        prompt.quickSlot = slot;
        updateHere(prompt);
        note("here: gave quick slot " + std::to_string(slot) + " to " + model.describe(road::identityOf(prompt)));
    }

    void waitAWhile() {
        const auto wait = std::chrono::milliseconds(100 + below(1500));
        if (chance(15)) return waitWithTheFileOutOfReach(wait);
        env.loop.advance(wait);
        observe();
        note("waited " + std::to_string(wait.count()) + " ms");
    }

    // Meanwhile the user makes the file read-only, another program puts a folder at its
    // place, or removes it once it read it, and this run acts: the saves are refused or put
    // off, and tried again.
    void waitWithTheFileOutOfReach(std::chrono::milliseconds wait) {
        const std::string waited = " for " + std::to_string(wait.count()) + " ms";
        const std::size_t how = below(3);
        switch (how) {
            case 0:
                env.libraryFile.readOnly = true;
                note("the file and its folder read-only" + waited);
                break;
            case 1:
                env.libraryFile.readFailure = "Is a directory";
                note("there: a folder at the file's place" + waited);
                break;
            case 2:
                // What it removes is a version the library took.
                if (!theirsTaken) return;
                readTheFile();
                env.libraryFile.changeElsewhere(std::nullopt);
                note("there: removed the file, then waited" + waited);
                break;
        }
        actHere();
        env.loop.advance(wait);
        observe();
        env.libraryFile.readOnly = false;
        env.libraryFile.readFailure.reset();
        outOfReach = true;
        // Nothing changes the library meanwhile: the saves put off are tried again on their
        // own, and the file holds it (a file removed is written again by the next save only).
        if (how == 2 || env.libraryFile.holdWrites) return;
        env.loop.advance(RetryDelay::longest);
        observe();
        if (theirsTaken && !fileHoldsTheLibrary()) {
            problems.push_back("the saves put off while the file was out of reach were not tried again");
        }
    }

    void holdOrReleaseTheSaves() {
        if (!env.libraryFile.holdWrites) {
            env.libraryFile.holdWrites = true;
            return note("saves held on the writing thread");
        }
        env.libraryFile.holdWrites = false;
        note("saves released: " + std::to_string(env.libraryFile.queuedWrites()) + " queued");
        env.libraryFile.completeWrites();
        env.loop.runUntilIdle();
        observe();
    }

    void writeWhileASaveIsUnderWay() {
        const int roll = static_cast<int>(below(100));
        if (roll < 20) {
            env.libraryFile.afterRename = [this] {
                note("there, right after a save's rename:");
                writeAVersionThere(false, nullptr, Write::inPlace);
            };
            note("there: will write in place right after the next save's rename");
        } else if (roll < 35) {
            env.libraryFile.beforeLink = [this] {
                note("there, between a save's look and its second name for the file:");
                writeAVersionThere(false);
            };
            note("there: will write before the next second name a save makes, for a version it writes now:");
            // A prompt this version cannot read, for which the save keeps the file aside by a second name.
            unreadableNext = true;
            writeAVersionThere(false);
        } else if (roll < 65) {
            file.duringNextMerge = [this] {
                note("there, during a merge:");
                writeAVersionThere(false);
            };
            note("there: will write during the next merge");
        } else {
            file.afterNextWrite = [this] {
                note("there, right after a save:");
                writeAVersionThere(false);
            };
            note("there: will write right after the next save");
        }
    }

    // The other program.

    std::string theirId() {
        char text[40];
        std::snprintf(text, sizeof text, "11111111-2222-4333-8444-%012llu", ++lastTheirId);
        return text;
    }

    // Its version as it goes on from: the file, where this run wrote it last, else its own.
    void readTheFile() {
        const std::optional<std::string> bytes = env.libraryFile.bytes();
        if (!bytes || *bytes == theirBytes) return;
        std::optional<Json> parsed = parseJson(*bytes);
        if (!parsed || !parsed->is_array()) {
            problems.push_back("the file this run wrote cannot be read: " + bytes->substr(0, 200));
            return;
        }
        theirs = std::move(*parsed);
        for (Json& stored : theirs) {
            model.heldThere(road::identityOf(stored));
            // It drops what it cannot make sense of: a change of its own.
            if (stored.erase(road::kOddMember) > 0) model[road::identityOf(stored)].pendingThere = true;
        }
    }

    // Whether another of its prompts holds this one's id (a copy it made): both are left as they are.
    bool sharesItsId(const Json& stored) const {
        int holders = 0;
        for (const Json& other : theirs) holders += other.at("id") == stored.at("id") ? 1 : 0;
        return holders > 1;
    }

    // A prompt it may change; `unchangedSinceTaken`: one the library holds as it does.
    Json* pickThere(bool unchangedSinceTaken = false) {
        std::vector<Json*> candidates;
        for (Json& stored : theirs) {
            if (sharesItsId(stored)) continue;
            if (unchangedSinceTaken && model[road::identityOf(stored)].pendingThere) continue;
            candidates.push_back(&stored);
        }
        return candidates.empty() ? nullptr : candidates[below(candidates.size())];
    }

    void addThere() {
        const Identity identity = ++lastIdentity;
        const Date created{static_cast<double>(identity)};
        Prompt prompt(env.uuids, theirId(), word(), word(), {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, created, created, 0, {},
                      static_cast<std::int64_t>(below(30)));
        theirs.push_back(jsonOf(prompt));
        model.add(Side::there, identity, prompt.id(), road::fieldsOf(prompt), 0, created.secondsSinceReferenceDate);
    }

    // Deletes the prompt where it holds it as the library does, or pastes it.
    void deleteOrUseThere(Identity identity, bool deleting) {
        Json* stored = nullptr;
        for (Json& each : theirs) {
            if (road::identityOf(each) == identity) stored = &each;
        }
        if (stored == nullptr || sharesItsId(*stored)) return;
        if (!deleting) {
            note("there: pasted " + model.describe(identity));
            return useThere(*stored);
        }
        if (model[identity].pendingThere) return;
        note("there: deleted " + model.describe(identity));
        model.deleteThere(identity, road::fieldsOf(*stored));
        theirs.erase(theirs.begin() + (stored - &theirs[0]));
    }

    void editThere(Json& stored) {
        const road::Fields before = road::fieldsOf(stored);
        switch (below(11)) {
            case 0: stored["title"] = word(); break;
            case 1: stored["content"] = word() + " " + word(); break;
            case 2: stored["tags"] = Json::array({word(), word()}); break;
            case 7:
                stored["createdDate"] =
                    static_cast<double>(road::identityOf(stored)) + 0.125 * (static_cast<double>(below(7)) - 3);
                break;
            case 8: editEnhancement(stored["defaultEnhancement"]); break;
            case 9: editEnhancementsPerApplication(stored["perAppEnhancements"], stored["defaultEnhancement"]); break;
            case 10: editVariables(stored); break;
            case 3:
                if (chance(70)) {
                    stored["category"] = word();
                } else {
                    stored.erase("category");
                }
                break;
            case 4: stored["isFavorite"] = !stored["isFavorite"].get<bool>(); break;
            case 5: stored["isArchived"] = !stored["isArchived"].get<bool>(); break;
            case 6: stored["displayOrder"] = below(30); break;
        }
        // At times a member this version does not model, at any level.
        if (chance(20)) unknownMemberIn(stored)["x-road"] = word();
        model.change(Side::there, road::identityOf(stored), before, road::fieldsOf(stored));
    }

    void editEnhancement(Json& enhancement) {
        if (chance(50)) {
            enhancement["newlineAfter"] = !enhancement["newlineAfter"].get<bool>();
        } else {
            enhancement["wrapPrefix"] = word();
        }
    }

    void editEnhancementsPerApplication(Json& perApp, const Json& standard) {
        const std::string application = chance(50) ? "org.example.editor" : "org.example.mail";
        if (perApp.contains(application) && chance(50)) {
            perApp.erase(application);
            return;
        }
        Json& enhancement = perApp[application] = perApp.value(application, standard);
        editEnhancement(enhancement);
    }

    // A variable's default value, or a text with a variable.
    void editVariables(Json& stored) {
        if (stored["variables"].empty()) {
            stored["content"] = word() + " {{who}}";
            stored["variables"] = Json::array({jsonOf(Variable(env.uuids.newUuid(), "who", VariableType::text,
                                                               std::nullopt, std::nullopt, std::nullopt, true))});
        } else {
            stored["variables"][0]["defaultValue"] = word();
        }
    }

    Json& unknownMemberIn(Json& stored) {
        switch (below(4)) {
            case 0: return stored["defaultEnhancement"];
            case 1:
                if (!stored["perAppEnhancements"].empty()) return stored["perAppEnhancements"].begin().value();
                break;
            case 2:
                if (!stored["variables"].empty()) return stored["variables"][0];
                break;
        }
        return stored;
    }

    void useThere(Json& stored) {
        const auto count = stored["usageCount"].get<std::int64_t>();
        if (count > 0 && chance(10)) return lowerTheCountThere(stored, count);
        const auto uses = static_cast<std::int64_t>(1 + below(3));
        // Its clock is up to a few seconds behind this run's or ahead of it, and as this run
        // does, it keeps a later last use.
        const double date =
            std::max(stored["lastUsedDate"].get<double>(),
                     env.clock.now().secondsSinceReferenceDate + 0.25 * (static_cast<double>(below(25)) - 12));
        stored["usageCount"] = count + uses;
        stored["lastUsedDate"] = date;
        model.use(Side::there, road::identityOf(stored), uses, date);
    }

    // Sets the count lower (a count reset): what this run counts since adds to it.
    void lowerTheCountThere(Json& stored, std::int64_t count) {
        const auto lowered = static_cast<std::int64_t>(below(static_cast<std::size_t>(count)));
        note("there: set the count of " + model.describe(road::identityOf(stored)) + " to " + std::to_string(lowered));
        stored["usageCount"] = lowered;
        model.use(Side::there, road::identityOf(stored), lowered - count, stored["lastUsedDate"].get<double>());
    }

    void giveASlotThere(Json& stored) {
        const auto slot = static_cast<std::int64_t>(1 + below(9));
        const auto holds = [slot](const Json& stored) { return stored.value("quickSlot", std::int64_t{0}) == slot; };
        if (std::any_of(theirs.begin(), theirs.end(),
                        [&](const Json& other) { return holds(other) && sharesItsId(other); })) {
            return;
        }
        for (Json& holder : theirs) {
            if (!holds(holder)) continue;
            const road::Fields before = road::fieldsOf(holder);
            holder.erase("quickSlot");
            model.change(Side::there, road::identityOf(holder), before, road::fieldsOf(holder));
        }
        const road::Fields before = road::fieldsOf(stored);
        stored["quickSlot"] = slot;
        model.change(Side::there, road::identityOf(stored), before, road::fieldsOf(stored));
    }

    // A copy keeping the original's id, before or after it; one before it only of an
    // original the library holds as it is, which keeps the id wherever it stands.
    void copyThere() {
        const bool before = chance(50);
        Json* original = pickThere(before);
        if (original == nullptr) return;
        const Identity identity = ++lastIdentity;
        Json copy = *original;
        copy["createdDate"] = static_cast<double>(identity);
        if (chance(70)) copy["title"] = copy["title"].get<std::string>() + " copy";
        model.add(Side::there, identity, std::nullopt, road::fieldsOf(copy), copy["usageCount"].get<std::int64_t>(),
                  copy["lastUsedDate"].get<double>());
        note(std::string("there: copied ") + model.describe(road::identityOf(*original)) + ", keeping its id, " +
             (before ? "before" : "after") + " it, as #" + std::to_string(identity));
        const auto at = theirs.begin() + (original - &theirs[0]);
        theirs.insert(before ? at : at + 1, std::move(copy));
    }

    // A version made from the file: edits, uses, slots, additions, deletions and copies,
    // at times every prompt deleted, and odd bytes in what is written; `inTwoGoes`, at
    // times half written first, the rest after a while (not while a save is under way,
    // which the main loop does not run during); `first`, what it does first to what it read.
    // `how`: the way it writes, else any.
    void writeAVersionThere(bool inTwoGoes = true, const std::function<void()>& first = nullptr,
                            std::optional<Write> how = std::nullopt) {
        readTheFile();
        if (first) first();
        const bool anyChanged = std::any_of(theirs.begin(), theirs.end(), [&](const Json& stored) {
            return model[road::identityOf(stored)].pendingThere;
        });
        if (!anyChanged && chance(4)) {
            for (const Json& stored : theirs) model.deleteThere(road::identityOf(stored), road::fieldsOf(stored));
            theirs = Json::array();
            note("there: deleted every prompt");
        }
        std::ostringstream made;
        for (std::size_t count = below(4); count > 0; --count) {
            const int roll = static_cast<int>(below(100));
            const bool crowded = theirs.size() > kCrowded;
            const int deleteBelow = crowded ? 40 : 30;
            if (theirs.empty() || roll < (crowded ? 3 : 12)) {
                addThere();
                made << " added #" << lastIdentity << ";";
            } else if (roll < 20) {
                copyThere();
            } else if (Json* stored = pickThere(roll < deleteBelow)) {
                const Identity identity = road::identityOf(*stored);
                made << " "
                     << (roll < deleteBelow ? "deleted"
                         : roll < 55        ? "edited"
                         : roll < 85        ? "pasted"
                                            : "gave a slot to")
                     << " " << model.describe(identity) << ";";
                if (roll < deleteBelow) {
                    model.deleteThere(identity, road::fieldsOf(*stored));
                    theirs.erase(theirs.begin() + (stored - &theirs[0]));
                } else if (roll < 55) {
                    editThere(*stored);
                } else if (roll < 85) {
                    useThere(*stored);
                } else {
                    giveASlotThere(*stored);
                }
            }
        }
        if (!made.str().empty()) note("there:" + made.str());
        std::string bytes = withOddBytes();
        const Write write = how.value_or(static_cast<Write>(below(3)));
        if (inTwoGoes && chance(15) && bytes.size() > 4) {
            const std::string cut =
                chance(20) ? (chance(50) ? "" : " \r\n\t ") : bytes.substr(0, 1 + below(bytes.size() - 4));
            note("there: wrote " + std::to_string(cut.size()) + " of its " + std::to_string(bytes.size()) +
                 " bytes, the rest later");
            writeThere(write, cut, false);
            // Its own later writes wait until it has finished this one.
            const auto duringMerge = std::exchange(file.duringNextMerge, nullptr);
            const auto afterWrite = std::exchange(file.afterNextWrite, nullptr);
            env.loop.advance(std::chrono::milliseconds(below(1500)));
            observe();
            file.duringNextMerge = duringMerge;
            file.afterNextWrite = afterWrite;
        }
        writeThere(write, bytes);
        model.versionWrittenThere(theirs.empty());
        note("there: wrote its version (" + std::to_string(theirs.size()) + " prompts) " +
             (write == Write::rename    ? "by rename"
              : write == Write::inPlace ? "in place"
                                        : "in place, its modification time put back"));
    }

    // Its version as written: at times with a member this version does not model holding
    // odd bytes, or a prompt this version cannot read, each in a prompt the library holds as it is.
    std::string withOddBytes() {
        Json written = theirs;
        const Oddity* oddity = nullptr;
        // A version none of whose prompts can be read is one still being written.
        const bool unreadable = std::exchange(unreadableNext, false);
        if (Json* stored = pickThere(true); stored != nullptr && theirs.size() > 1 && (unreadable || chance(25))) {
            oddity = unreadable ? &kOddities[kFirstUnreadable + below(std::size(kOddities) - kFirstUnreadable)]
                                : &kOddities[below(std::size(kOddities))];
            Json& carrier = written[static_cast<std::size_t>(stored - &theirs[0])];
            note(std::string("there: ") + oddity->what + " in " + model.describe(road::identityOf(carrier)));
            if (oddity->text != nullptr) {
                carrier[oddity->member] = "@odd@";
            } else {
                carrier.erase(oddity->member);
            }
        }
        const bool tabs = chance(15);
        std::string bytes = written.dump(1, tabs ? '\t' : ' ') + "\n";
        if (oddity != nullptr && oddity->text != nullptr) {
            bytes.replace(bytes.find(kMarker), std::string_view(kMarker).size(), oddity->text);
        }
        return withLayout(std::move(bytes), tabs);
    }

    // The bytes as other programs lay them out: tabs, CR LF line ends, a byte-order mark, a
    // member written twice (with one value, which any reader takes alike).
    std::string withLayout(std::string bytes, bool tabs) {
        std::string layout = tabs ? ", tabs" : "";
        if (const auto title = bytes.find("\"title\": "); title != std::string::npos && chance(15)) {
            const auto line = bytes.rfind('\n', title) + 1;
            bytes.insert(line, bytes.substr(line, bytes.find('\n', title) + 1 - line));
            layout += ", a title written twice";
        }
        if (chance(15)) {
            for (auto at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 2)) {
                bytes.insert(at, "\r");
            }
            layout += ", CR LF";
        }
        if (chance(15)) {
            bytes.insert(0, "\xEF\xBB\xBF");
            layout += ", a byte-order mark";
        }
        if (!layout.empty()) note("there: laid out with " + layout.substr(2));
        return bytes;
    }

    // Writes `bytes`, the version it made or (`whole` false) the first part of it.
    void writeThere(Write write, const std::string& bytes, bool whole = true) {
        if (whole) theirBytes = bytes;
        shownTheirs = false;
        // A version the library read or wrote last, byte for byte, is nothing new to take,
        // and one the file holds already is the one there was.
        if (whole && bytes == knownHere) {
            theirsTaken = true;
            model.tookLastVersionThere();
        } else if (bytes != env.libraryFile.bytes()) {
            theirsTaken = false;
        }
        writtenThere = bytes;
        if (write == Write::rename || !env.libraryFile.bytes()) return env.libraryFile.changeElsewhere(bytes);
        env.libraryFile.rewriteInPlace(bytes, write == Write::inPlaceKeepingTheModificationTime);
    }

    // The library takes the other program's last version and is saved: each save is let
    // go, and one asked for while the version is not taken (as the next change would).
    void settle() {
        file.duringNextMerge = nullptr;
        file.afterNextWrite = nullptr;
        env.libraryFile.afterRename = nullptr;
        env.libraryFile.beforeLink = nullptr;
        env.libraryFile.holdWrites = false;
        env.libraryFile.completeWrites();
        // What the saves let go merged lands on the main loop, and those put off while the
        // file was out of reach are tried again.
        env.loop.runUntilIdle();
        if (std::exchange(outOfReach, false)) env.loop.advance(RetryDelay::longest);
        observe();
        for (int round = 0; round < 8 && !settled(); ++round) {
            if (!theirsTaken || !env.libraryFile.bytes()) store->saveNow();
            env.loop.advance(PromptStore::kSaveDelay + RetryDelay::first);
            observe();
        }
        if (settled()) return;
        const std::string bytes = env.libraryFile.bytes().value_or("");
        if (!road::readStrictly(bytes)) {
            return problems.push_back("the file as saved is refused by a strict JSON reader: " + bytes.substr(0, 200));
        }
        if (!theirsTaken) return problems.push_back("the library never took the other program's last version");
        problems.push_back("the file does not hold the library: " + bytes.substr(0, 200));
    }

    // The other program's last version taken, and the file holding the library, read as a strict reader does.
    bool settled() { return theirsTaken && env.libraryFile.queuedWrites() == 0 && fileHoldsTheLibrary(); }

    bool fileHoldsTheLibrary() {
        const std::optional<Json> saved = road::readStrictly(env.libraryFile.bytes().value_or(""));
        const std::vector<Prompt>& library = store->prompts.get();
        return saved && saved->is_array() && saved->size() == library.size() &&
               std::equal(library.begin(), library.end(), saved->begin(), [](const Prompt& prompt, const Json& stored) {
                   return road::readStrictly(prompt.jsonText()) == stored;
               });
    }

    std::string report(std::uint64_t seed, std::uint64_t number) const {
        std::string text =
            "seed " + std::to_string(seed) + " (QUORVEL_ROAD_SEED), step " + std::to_string(number) + "; its moves:\n";
        for (const std::string& move : moves) text += "  " + move + "\n";
        text += "what the library shows against the model:\n";
        for (const std::string& problem : problems) text += "  " + problem + "\n";
        return text;
    }

    TestEnvironment env;
    WatchedLibraryFile file{env.libraryFile};
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PrintedDataProblems printed;  // what the road reports goes here, not to standard error
    std::unique_ptr<PromptStore> store;
    road::PlainModel model;
    std::mt19937_64 random;
    Identity lastIdentity = 0;
    unsigned long long lastTheirId = 0;
    // The other program's version, as it last read or wrote it, the bytes of the last
    // version it wrote, and the bytes it last wrote (that version, or its first part).
    Json theirs = Json::array();
    std::string theirBytes;
    std::string writtenThere;
    // The bytes the library read at start or wrote last.
    std::string knownHere;
    // Whether the next version it writes holds a prompt this version cannot read.
    bool unreadableNext = false;
    // The rest of a version it is still writing.
    std::optional<std::string> stillWriting;
    // The ids of the built-in prompts the store started with while the file could not be read yet.
    std::set<std::string> builtInIds;
    // Whether the file was out of reach since the last check.
    bool outOfReach = false;
    // Whether the library took the version it last wrote, and whether a save under way was shown it.
    bool theirsTaken = true;
    bool shownTheirs = false;
    // The number of the version a save under way was shown.
    std::optional<int> shownVersion;
    std::vector<std::string> moves;
    std::vector<std::string> problems;
};

TEST_F(WholeRoadTest, BothSidesChangesReachTheLibraryExactlyOnceWhateverTheOtherProgramWrites) {
    const std::uint64_t seed = fromEnvironment("QUORVEL_ROAD_SEED", 20260301);
    const std::uint64_t steps = fromEnvironment("QUORVEL_ROAD_STEPS", 300);
    random.seed(seed);
    start();
    ASSERT_TRUE(problems.empty()) << report(seed, 0);
    for (std::uint64_t number = 1; number <= steps; ++number) {
        step();
        ASSERT_TRUE(problems.empty()) << report(seed, number);
    }
}

}  // namespace
}  // namespace quorvel
