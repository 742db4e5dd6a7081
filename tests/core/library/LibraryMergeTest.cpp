/*
 * Checks a three-way merge of prompt libraries: a base, another program's version ("theirs") and
 * this run's ("ours"). The local merge helper digests the base into a LibraryBase, notes their
 * changed prompts into a TheirLibrary and calls mergeLibraries on a copy of ours. It then requires
 * three ways of taking the result to agree: mergedView over the merged library, applyMerge on a
 * fresh copy, and applyMergeToTheLibraryMerged on the very library merged. Table tests cover field
 * rules and conflict report texts, quick slots, deletions, use counts, copies sharing an id, hash
 * collisions, unreadable prompts and changes made here while a merge was pending. A seeded random
 * test compares everything with a slow field-by-field reference merge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "library/LibraryMerge.h"

namespace quorvel {
namespace {

using Library = std::vector<Prompt>;
using Change = std::function<void(Library&)>;

// Returns the first prompt with exactly this title; a misspelt title throws, which fails the case
// instead of touching the wrong prompt.
Prompt& titled(Library& prompts, const std::string& title) {
    for (Prompt& prompt : prompts) {
        if (prompt.title == title) return prompt;
    }
    throw std::runtime_error("no prompt titled " + title);
}

// A prompt's fields as the cases below look at them.
struct Shown {
    std::string title;
    std::string content;
    bool favorite;
    std::optional<std::int64_t> quickSlot;
    std::int64_t usageCount;
    double lastUsed;
    std::int64_t displayOrder;

    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
        return out << "{" << shown.title << ", " << shown.content << ", favorite " << shown.favorite << ", slot "
                   << shown.quickSlot.value_or(0) << ", uses " << shown.usageCount << " last " << shown.lastUsed
                   << ", order " << shown.displayOrder << "}";
    }
};

std::vector<Shown> shown(const Library& prompts) {
    std::vector<Shown> result;
    for (const Prompt& p : prompts) {
        result.push_back({p.title, p.content, p.isFavorite, p.quickSlot, p.usageCount,
                          p.lastUsedDate.secondsSinceReferenceDate, p.displayOrder});
    }
    return result;
}

// Another program's version, as the merge is given it.
TheirLibrary theirLibrary(const LibraryBase& base, const Library& prompts) {
    TheirLibrary theirs;
    for (const Prompt& prompt : prompts) {
        if (theirs.note(prompt, base)) theirs.changed.push_back(prompt);
    }
    return theirs;
}

// The library the merge makes of `ours`, the same whether written out or applied in memory.
// `result`, when given, points into `merged`, the library merged.
Library merge(const Library& base, const Library& theirs, const Library& ours, MergedLibrary* result = nullptr,
              Library* merged = nullptr) {
    // Digests of the base prompts, made once and shared by noting theirs and by the merge itself.
    const LibraryBase digests(base);
    Library mine = ours;
    Library& library = merged != nullptr ? (*merged = ours) : mine;
    MergedLibrary made = mergeLibraries(digests, theirLibrary(digests, theirs), library);
    Library written;
    for (const Prompt* prompt : mergedView(library, made)) written.push_back(*prompt);
    Library applied = ours;
    // A copy of made is passed, so made is still there for the caller or for the fast road below.
    EXPECT_TRUE(applyMerge(applied, MergedLibrary(made)).empty());
    EXPECT_EQ(applied, written);
    if (result != nullptr) {
        *result = std::move(made);
        // made is moved out to the caller here, so the fast road is skipped in this case.
        return written;
    }
    // The fast road, for the very library merged.
    applyMergeToTheLibraryMerged(library, std::move(made));
    EXPECT_EQ(library, written);
    return written;
}

class LibraryMergeTest : public testing::Test {
protected:
    // The base has A, B and C at orders 0, 1 and 2, each with 5 uses last made at 100, and C holds
    // quick slot 1. Every case starts from copies of it.
    LibraryMergeTest() {
        for (const char* title : {"A", "B", "C"}) {
            Prompt prompt = makePrompt(env, title, std::string(title) + " text");
            prompt.displayOrder = static_cast<std::int64_t>(base.size());
            prompt.usageCount = 5;
            prompt.lastUsedDate = Date{100};
            base.push_back(prompt);
        }
        titled(base, "C").quickSlot = 1;
    }

    Shown baseOf(const std::string& title) { return shown({titled(base, title)}).front(); }

    TestEnvironment env;
    Library base;
};

TEST_F(LibraryMergeTest, EachFieldTakesTheSideThatChangedItAndOnlyTheSameFieldChangedBothWaysConflicts) {
    // Deletion against use is no conflict and the prompt is deleted whichever side deleted it.
    // Deletion against an edit keeps this run's side: an edit here revives A and a deletion here
    // removes it, and both are reported. A quick slot given on both sides to different prompts
    // stays with ours. A slot given there that C still holds there is dropped from A. 42 is
    // outside the quick slots, so two holders are allowed. Order changed both ways conflicts, and
    // ours (7) wins.
    const struct {
        const char* name;
        // Each change mutates its own copy of the base, before the merge.
        Change theirs;
        Change ours;
        std::vector<Shown> expected;  // A, B, C in that order unless said
        // Each entry is the conflict's title and its overruled text, joined by ": ".
        std::vector<std::string> conflicts;  // "<title>: <overruled>"
    } cases[] = {
        {"a field changed there", [](Library& l) { titled(l, "A").content = "Theirs"; }, [](Library&) {},
         {{"A", "Theirs", false, {}, 5, 100, 0}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"a field changed here", [](Library&) {}, [](Library& l) { titled(l, "A").content = "Ours"; },
         {{"A", "Ours", false, {}, 5, 100, 0}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"different fields on each side", [](Library& l) { titled(l, "A").title = "A renamed there"; },
         [](Library& l) { titled(l, "A").content = "Ours"; },
         {{"A renamed there", "Ours", false, {}, 5, 100, 0}, {"B", "B text", false, {}, 5, 100, 1},
          {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"the same field to the same value", [](Library& l) { titled(l, "B").isFavorite = true; },
         [](Library& l) { titled(l, "B").isFavorite = true; },
         {{"A", "A text", false, {}, 5, 100, 0}, {"B", "B text", true, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"the same field to different values", [](Library& l) { titled(l, "B").content = "Theirs"; },
         [](Library& l) {
             // Content changed on both sides to different values conflicts, ours stands and
             // "content" is reported as overruled. Favorite was changed only here, so it is taken
             // without conflict.
             titled(l, "B").content = "Ours";
             titled(l, "B").isFavorite = true;
         },
         {{"A", "A text", false, {}, 5, 100, 0}, {"B", "Ours", true, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"B: content"}},
        {"uses on both sides add up",
         [](Library& l) {
             // Uses add up as growth over the base: base 5, theirs 7 (+2), ours 6 (+1), merged 5 +
             // 2 + 1 = 8. The last use takes the later date, 300.
             titled(l, "A").usageCount = 7;
             titled(l, "A").lastUsedDate = Date{300};
         },
         [](Library& l) {
             titled(l, "A").usageCount = 6;
             titled(l, "A").lastUsedDate = Date{200};
         },
         {{"A", "A text", false, {}, 8, 300, 0}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"a use here and an edit there", [](Library& l) { titled(l, "A").title = "A renamed there"; },
         [](Library& l) {
             // A rename there and a use here touch different fields, so both survive: the title
             // comes from there, the count 6 and date 200 from here.
             titled(l, "A").usageCount = 6;
             titled(l, "A").lastUsedDate = Date{200};
         },
         {{"A renamed there", "A text", false, {}, 6, 200, 0}, {"B", "B text", false, {}, 5, 100, 1},
          {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"deleted there, used here", [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "A"; }); },
         [](Library& l) { titled(l, "A").usageCount = 6; },
         {{"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}}, {}},
        {"deleted here, used there", [](Library& l) { titled(l, "A").usageCount = 9; },
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "A"; }); },
         {{"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}}, {}},
        {"deleted there, edited here", [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "A"; }); },
         [](Library& l) { titled(l, "A").content = "Ours"; },
         {{"A", "Ours", false, {}, 5, 100, 0}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"A: its deletion, against this run's changes (content)"}},
        {"deleted here, edited there", [](Library& l) { titled(l, "A").content = "Theirs"; },
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "A"; }); },
         {{"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"A: its changes (content), against this run's deletion"}},
        {"a slot taken on both sides", [](Library& l) { titled(l, "A").quickSlot = 2; },
         [](Library& l) { titled(l, "B").quickSlot = 2; },
         {{"A", "A text", false, {}, 5, 100, 0}, {"B", "B text", false, 2, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"A: its quick slot 2, which this run gave \"B\""}},
        {"a slot given there to a second prompt, the first keeping it there",
         [](Library& l) { titled(l, "A").quickSlot = 1; },
         [](Library& l) { titled(l, "A").content = "Ours"; },
         {{"A", "Ours", false, {}, 5, 100, 0}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"A: quick slot 1, which \"C\" holds there too"}},
        {"a number that is no quick slot, given on both sides",
         [](Library& l) { titled(l, "A").quickSlot = 42; },
         [](Library& l) { titled(l, "B").quickSlot = 42; },
         {{"A", "A text", false, 42, 5, 100, 0}, {"B", "B text", false, 42, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {}},
        {"order changed there, used here",
         [](Library& l) {
             // Display order is a field of each prompt, so reordering there merges with a use here
             // without conflict.
             titled(l, "A").displayOrder = 2;
             titled(l, "C").displayOrder = 0;
         },
         [](Library& l) { titled(l, "A").usageCount = 6; },
         {{"A", "A text", false, {}, 6, 100, 2}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 0}},
         {}},
        {"a drag here and an edit there to the prompts it renumbers",
         [](Library& l) { titled(l, "B").content = "Theirs"; },
         [](Library& l) {
             // The drag here renumbers all three prompts, yet B's content edited there is still
             // taken; B's order comes from here.
             titled(l, "C").displayOrder = 0;
             titled(l, "A").displayOrder = 1;
             titled(l, "B").displayOrder = 2;
         },
         {{"A", "A text", false, {}, 5, 100, 1}, {"B", "Theirs", false, {}, 5, 100, 2}, {"C", "C text", false, 1, 5, 100, 0}},
         {}},
        {"order changed on both sides",
         [](Library& l) { titled(l, "A").displayOrder = 5; },
         [](Library& l) { titled(l, "A").displayOrder = 7; },
         {{"A", "A text", false, {}, 5, 100, 7}, {"B", "B text", false, {}, 5, 100, 1}, {"C", "C text", false, 1, 5, 100, 2}},
         {"A: order"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library theirs = base;
        Library ours = base;
        c.theirs(theirs);
        c.ours(ours);

        MergedLibrary merged;
        const Library result = merge(base, theirs, ours, &merged);

        // Compares the merged library in order, through the fields Shown holds.
        EXPECT_EQ(shown(result), c.expected);
        // Conflicts, then prompts there that lost a quick slot their version gave another one too.
        std::vector<std::string> conflicts;
        // Reported conflicts come first, then the shared-slot reports. Any version of theirs a
        // report carries must equal that prompt as it stands in their library, found by its title
        // there.
        for (const auto* list : {&merged.report.conflicts, &merged.report.sharedSlots}) {
            for (const MergeConflict& conflict : *list) {
                conflicts.push_back(conflict.title + ": " + conflict.overruled);
                if (conflict.theirs) {
                    EXPECT_TRUE(*conflict.theirs == titled(theirs, conflict.theirs->title));
                }
            }
        }
        EXPECT_EQ(conflicts, c.conflicts);
    }
}

// Prompts added on either side are kept: ours in our own order first, then theirs appended after
// them.
TEST_F(LibraryMergeTest, PromptsAddedOnEachSideAreKeptOursInOurOrderThenTheirs) {
    Library theirs = base;
    Library ours = base;
    theirs.push_back(makePrompt(env, "Added there", "x"));
    ours.insert(ours.begin(), makePrompt(env, "Added here", "y"));

    MergedLibrary merged;
    const Library result = merge(base, theirs, ours, &merged);

    std::vector<std::string> titles;
    for (const Prompt& prompt : result) titles.push_back(prompt.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Added here", "A", "B", "C", "Added there"}));
    EXPECT_TRUE(merged.report.conflicts.empty());
}

// With an empty base every field that differs counts as changed on both sides. Ours wins and
// "title" is reported, and uses are not added twice: the count stays 5.
TEST_F(LibraryMergeTest, WithoutABaseEveryDifferenceIsAConflictThisRunWins) {
    Library theirs = base;
    titled(theirs, "A").title = "A there";
    const MergedLibrary merged = mergeLibraries(LibraryBase(), theirLibrary(LibraryBase(), theirs), base);
    ASSERT_EQ(merged.report.conflicts.size(), 1u);
    EXPECT_EQ(merged.report.conflicts[0].overruled, "title");
    EXPECT_EQ(mergedView(base, merged).front()->title, "A");
    EXPECT_EQ(mergedView(base, merged).front()->usageCount, 5) << "uses counted once";
}

// The merge is made against the unchanged base and then applied by id to a library changed since.
// A keeps this run's rename and content, and the content edit there is reported under A's new
// title. C's uses grow on both sides: theirs +2 and now +1 over 5 give 8. B, deleted on both
// sides, stays gone, and the prompt added there is appended.
TEST_F(LibraryMergeTest, AppliedToALibraryChangedSinceTheSaveTheChangesMadeMeanwhileAreKept) {
    Library theirs = base;
    titled(theirs, "A").content = "Theirs";
    titled(theirs, "B").content = "Theirs";
    titled(theirs, "C").usageCount = 7;
    std::erase_if(theirs, [](const Prompt& p) { return p.title == "B"; });
    theirs.push_back(makePrompt(env, "Added there", "x"));
    const LibraryBase digests(base);
    const MergedLibrary merged = mergeLibraries(digests, theirLibrary(digests, theirs), base);

    // Meanwhile, here: A renamed and its content edited, C used, B deleted, the new prompt's id taken.
    Library now = base;
    titled(now, "A").content = "Edited here meanwhile";
    titled(now, "A").title = "A renamed here";
    titled(now, "C").usageCount = 6;
    std::erase_if(now, [](const Prompt& p) { return p.title == "B"; });
    const std::vector<MergeConflict> conflicts = applyMerge(now, MergedLibrary(merged)).conflicts;

    EXPECT_EQ(shown(now), (std::vector<Shown>{{"A renamed here", "Edited here meanwhile", false, {}, 5, 100, 0},
                                             {"C", "C text", false, 1, 8, 100, 2},
                                             {"Added there", "x", false, {}, 0, theirs.back().lastUsedDate.secondsSinceReferenceDate, 0}}));
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].title, "A renamed here");
    EXPECT_EQ(conflicts[0].overruled, "content");
}

// Each merge is clean against the library as saved (asserted below). Conflicts arise only when it
// is applied to the library as changed meanwhile, and the apply must keep those changes and report
// what it overrules.
TEST_F(LibraryMergeTest, AMergeMeetingChangesMadeMeanwhileKeepsThemAndReportsWhatItOverrules) {
    const struct {
        const char* name;
        Change atTheSave;  // this run's library when it was saved
        Change theirs;
        Change meanwhile;  // this run's changes while the merge was on its way
        std::vector<std::string> titles;
        std::vector<std::string> conflicts;  // "<title>: <overruled>"
        std::optional<Shown> theirsKept;     // the other program's version in the one conflict
    } cases[] = {
        {"a quick slot given here meanwhile",
         [](Library&) {},
         [](Library& l) { titled(l, "B").quickSlot = 2; },
         [](Library& l) { titled(l, "A").quickSlot = 2; },
         {"A", "B", "C"},
         {"B: its quick slot 2, which this run gave \"A\""},
         Shown{"B", "B text", false, 2, 5, 100, 1}},
        {"a prompt added there with a slot given here meanwhile",
         [](Library&) {},
         [](Library& l) {
             // A copy of A under a fixed new id, so it carries A's text and other fields but is a
             // distinct prompt; this run gives A slot 3 meanwhile, so the added prompt loses it.
             l.push_back(l[0].withId("5A1C6A3E-2D5B-4F3B-9E58-3C2B0F6D8A11"));
             l.back().title = "Added there";
             l.back().quickSlot = 3;
         },
         [](Library& l) { titled(l, "A").quickSlot = 3; },
         {"A", "B", "C", "Added there"},
         {"Added there: its quick slot 3, which this run gave \"A\""},
         Shown{"Added there", "A text", false, 3, 5, 100, 0}},
        {"deleted there, edited here meanwhile",
         [](Library&) {},
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "B"; }); },
         [](Library& l) { titled(l, "B").content = "Edited here"; },
         {"A", "B", "C"},
         {"B: its deletion, against this run's changes (content)"},
         std::nullopt},
        {"edited there, deleted here meanwhile",
         [](Library&) {},
         [](Library& l) { titled(l, "A").content = "Theirs"; },
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "A"; }); },
         {"B", "C"},
         {"A: its changes (content), against this run's deletion"},
         Shown{"A", "Theirs", false, {}, 5, 100, 0}},
        {"a field changed there, with another changed here before the save and the same one meanwhile",
         [](Library& l) { titled(l, "A").isFavorite = true; },
         [](Library& l) { titled(l, "A").content = "Theirs"; },
         [](Library& l) { titled(l, "A").content = "Edited here"; },
         {"A", "B", "C"},
         {"A: content"},
         Shown{"A", "Theirs", false, {}, 5, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library saved = base;
        c.atTheSave(saved);
        Library theirs = base;
        c.theirs(theirs);
        const LibraryBase digests(base);
        const MergedLibrary merged = mergeLibraries(digests, theirLibrary(digests, theirs), saved);
        // The merge against the saved library must find nothing to report; every conflict checked
        // below comes from applying it.
        ASSERT_TRUE(merged.report.conflicts.empty());

        Library now = saved;
        c.meanwhile(now);
        const std::vector<MergeConflict> conflicts = applyMerge(now, MergedLibrary(merged)).conflicts;

        std::vector<std::string> titles;
        // Counts the prompts holding each quick slot, so the loop below can require every slot to
        // have at most one holder after the apply.
        std::map<std::int64_t, int> holders;
        for (const Prompt& prompt : now) {
            titles.push_back(prompt.title);
            if (prompt.quickSlot) ++holders[*prompt.quickSlot];
        }
        EXPECT_EQ(titles, c.titles);
        for (const auto& [slot, count] : holders) EXPECT_EQ(count, 1) << "slot " << slot;
        std::vector<std::string> reported;
        for (const MergeConflict& conflict : conflicts) reported.push_back(conflict.title + ": " + conflict.overruled);
        EXPECT_EQ(reported, c.conflicts);
        // The other program's version is checked only in single-conflict cases; a deletion there
        // carries no version of theirs, hence nullopt.
        if (conflicts.size() != 1) continue;
        EXPECT_EQ(conflicts[0].theirs.has_value(), c.theirsKept.has_value());
        if (conflicts[0].theirs && c.theirsKept) {
            EXPECT_EQ(shown({*conflicts[0].theirs}).front(), *c.theirsKept);
        }
    }
}

// Uses add up with saturation instead of wrapping. base 5, theirs max-1, ours 9: (max-1) + 4 would
// overflow, so the result is max. base min, ours 5: 5 - min overflows and also saturates to max.
// base -3, theirs -3, ours 2: -3 + 5 = 2. base 5, theirs 7, ours 4: a drop here adds nothing, so
// 7.
TEST_F(LibraryMergeTest, UseCountsNearTheLimitsAddUpWithoutOverflowing) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t base, theirs, ours, merged;
    } cases[] = {
        {5, most - 1, 9, most},
        {least, 0, 5, most},
        {-3, -3, 2, 2},
        {5, 7, 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.theirs << " " << c.ours);
        titled(base, "A").usageCount = c.base;
        Library theirs = base;
        titled(theirs, "A").usageCount = c.theirs;
        // A also differs there in content, not only in its uses.
        titled(theirs, "A").content = "Theirs";
        Library ours = base;
        titled(ours, "A").usageCount = c.ours;
        // ours is replaced by the merged library and A is read from it.
        EXPECT_EQ(titled(ours = merge(base, theirs, ours), "A").usageCount, c.merged);
    }
}

// Their library holds a copy of B that still carries B's id, and giveCopiesNewIds leaves that id
// to one of the two. When the original is unchanged there, the original (the base's version) keeps
// the id and the copy becomes new, appended at the end. When both differ from the base, the first
// one in their order keeps it. Four distinct ids must result either way.
TEST_F(LibraryMergeTest, OfACopyThereThatKeptItsOriginalsIdTheBasesVersionKeepsTheIdElseTheFirst) {
    const struct {
        const char* name;
        bool copyFirst;
        bool originalChangedThere;
        std::vector<std::string> titles;  // the merged library's; the prompt with B's id is at B's place
    } cases[] = {
        {"the copy after its original", false, false, {"A", "B", "C", "B copied there"}},
        {"the copy before its original", true, false, {"A", "B", "C", "B copied there"}},
        {"the copy after its original, changed there too", false, true, {"A", "B", "C", "B copied there"}},
        {"the copy before its original, changed there too: the first keeps the id",
         true,
         true,
         {"A", "B copied there", "C", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library theirs = base;
        if (c.originalChangedThere) titled(theirs, "B").content = "Edited there";
        Prompt copy = titled(theirs, "B");
        copy.title = "B copied there";
        theirs.insert(theirs.begin() + (c.copyFirst ? 1 : 2), copy);
        const LibraryBase digests(base);
        TheirLibrary their = theirLibrary(digests, theirs);
        their.giveCopiesNewIds(env.uuids);
        const MergedLibrary merged = mergeLibraries(digests, their, base);

        std::vector<std::string> titles;
        std::set<std::string> ids;
        for (const Prompt* prompt : mergedView(base, merged)) {
            titles.push_back(prompt->title);
            ids.insert(prompt->id());
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(ids.size(), 4u);
        EXPECT_TRUE(merged.report.conflicts.empty());
    }
}

// The pairs hash alike under std::hash, as the assert shows for the titles, so a comparison of
// those hashes alone would see no change; the merge must still take both texts from there.
TEST_F(LibraryMergeTest, AFieldChangedThereToATextCraftedToShareTheOldOnesDigestIsTakenAsChanged) {
    const auto [title, titleThere] = kTextsAlikeUnderAFixedHash[0];
    const auto [content, contentThere] = kTextsAlikeUnderAFixedHash[1];
    ASSERT_EQ(std::hash<std::string>{}(title), std::hash<std::string>{}(titleThere));
    titled(base, "A").title = title;
    titled(base, "B").content = content;
    Library theirs = base;
    titled(theirs, title).title = titleThere;
    titled(theirs, "B").content = contentThere;

    const Library result = merge(base, theirs, base);

    EXPECT_EQ(result[0].title, titleThere);
    EXPECT_EQ(result[1].content, contentThere);
}

// A deletion there is reported with our version of the prompt when it was used here, whether
// before the merge or meanwhile, with its use count (6). An unused prompt goes silently. Emptying
// their version sets everyPromptDeleted and reports each of our prompts removed. C survives
// because it was edited here. Reports come from both the merge and the apply.
TEST_F(LibraryMergeTest, APromptDeletedThereThatWasUsedHereOrEveryPromptOfAnEmptyVersionIsReported) {
    const struct {
        const char* name;
        Change theirs;
        Change ours;       // before the merge
        Change meanwhile;  // while the merge was on its way
        std::vector<std::string> titles;
        std::vector<std::string> reported;  // "<title> <uses>" of our versions reported deleted
        bool everyPromptDeleted;
    } cases[] = {
        {"used here",
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "B"; }); },
         [](Library& l) { ++titled(l, "B").usageCount; },
         [](Library&) {},
         {"A", "C"},
         {"B 6"},
         false},
        {"used here meanwhile",
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "B"; }); },
         [](Library&) {},
         [](Library& l) { ++titled(l, "B").usageCount; },
         {"A", "C"},
         {"B 6"},
         false},
        {"untouched here",
         [](Library& l) { std::erase_if(l, [](const Prompt& p) { return p.title == "B"; }); },
         [](Library& l) { ++titled(l, "A").usageCount; },
         [](Library&) {},
         {"A", "C"},
         {},
         false},
        {"every prompt deleted there, one edited here",
         [](Library& l) { l.clear(); },
         [](Library& l) { titled(l, "C").content = "Edited here"; },
         [](Library&) {},
         {"C"},
         {"A 5", "B 5"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library theirs = base;
        c.theirs(theirs);
        Library ours = base;
        c.ours(ours);
        const LibraryBase digests(base);
        const MergedLibrary merged = mergeLibraries(digests, theirLibrary(digests, theirs), ours);
        Library now = ours;
        c.meanwhile(now);
        const MergeReport applied = applyMerge(now, MergedLibrary(merged));

        EXPECT_EQ(merged.report.everyPromptDeleted, c.everyPromptDeleted);
        std::vector<std::string> reported;
        for (const MergeReport* report : {&merged.report, &applied}) {
            for (const Prompt& prompt : report->deleted) {
                reported.push_back(prompt.title + " " + std::to_string(prompt.usageCount));
            }
        }
        std::vector<std::string> titles;
        for (const Prompt& prompt : now) titles.push_back(prompt.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(reported, c.reported);
    }
}

// B is missing from their list, but an unread prompt is noted there, with or without B's id. In
// both cases B counts as unchanged there instead of deleted, so our edit stands, while A's change
// there is still taken.
TEST_F(LibraryMergeTest, APromptThereThatCannotBeReadCountsAsUnchangedThere) {
    const Prompt b = titled(base, "B");
    Library theirs = base;
    std::erase_if(theirs, [](const Prompt& p) { return p.title == "B"; });
    titled(theirs, "A").content = "Theirs";
    Library ours = base;
    titled(ours, "B").content = "Edited here";
    for (const std::optional<std::string>& id : {std::optional<std::string>(b.id()), std::optional<std::string>()}) {
        SCOPED_TRACE(id ? "it names its id" : "it names no id");
        const LibraryBase digests(base);
        TheirLibrary their = theirLibrary(digests, theirs);
        their.noteUnread(id);
        const MergedLibrary merged = mergeLibraries(digests, their, ours);

        std::vector<std::string> contents;
        for (const Prompt* prompt : mergedView(ours, merged)) contents.push_back(prompt->content);
        EXPECT_EQ(contents, (std::vector<std::string>{"Theirs", "Edited here", "C text"}));
        EXPECT_TRUE(merged.report.conflicts.empty());
    }
}

// The plain road: every prompt of each side compared with the base's in full, field by field.
Library mergedThePlainWay(const Library& base, const Library& theirs, const Library& ours) {
    const auto find = [](const Library& library, const std::string& id) -> const Prompt* {
        for (const Prompt& prompt : library) {
            if (prompt.id() == id) return &prompt;
        }
        return nullptr;
    };
    const auto edited = [](const Prompt& prompt, const Prompt& original) {
        return std::any_of(kPromptFields.begin(), kPromptFields.end(), [&](PromptField field) {
            return field != PromptField::uses && !fieldEqual(field, prompt, original);
        });
    };
    Library merged;
    for (const Prompt& our : ours) {
        const Prompt* original = find(base, our.id());
        const Prompt* their = find(theirs, our.id());
        if (their == nullptr) {
            if (original == nullptr || edited(our, *original)) merged.push_back(our);
            continue;
        }
        Prompt result = *their;
        for (const PromptField field : kPromptFields) {
            const bool changedHere = original == nullptr || !fieldEqual(field, our, *original);
            if (field != PromptField::uses && changedHere) copyField(field, result, our);
        }
        // Without a base the smaller count stands in for it: ours 6, theirs 5 give base 5, so the
        // result is 5 + 1 = 6.
        const std::int64_t baseCount = original != nullptr ? original->usageCount : std::min(our.usageCount, their->usageCount);
        // With a base, base 5, theirs 7, ours 6 give 7 + max(0, 1) = 8; a count that fell here
        // adds 0.
        result.usageCount = their->usageCount + std::max<std::int64_t>(0, our.usageCount - baseCount);
        result.lastUsedDate = std::max(their->lastUsedDate.secondsSinceReferenceDate,
                                       our.lastUsedDate.secondsSinceReferenceDate) == our.lastUsedDate.secondsSinceReferenceDate
                                  ? our.lastUsedDate
                                  : their->lastUsedDate;
        merged.push_back(result);
    }
    for (const Prompt& their : theirs) {
        if (find(ours, their.id()) == nullptr && find(base, their.id()) == nullptr) merged.push_back(their);
    }
    return merged;
}

// A fixed seed makes every round reproducible. Each of 200 rounds builds a 12-prompt base, changes
// it independently for each side and requires the merge to match the reference.
TEST_F(LibraryMergeTest, RandomChangesOnBothSidesMergeAsThePlainWayDoes) {
    std::mt19937 random(20261215);
    // True for about `percent` of draws: random() % 100 falls in 0..99, so chance(15) succeeds
    // when it is below 15.
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    // The words include a case variant and the letter é written both decomposed and precomposed,
    // so canonically equal texts and the empty string occur.
    const std::vector<std::string> words = {"alpha", "beta", "Beta", "gamma", "e\u0301", "\u00e9", ""};
    const auto word = [&] { return words[random() % words.size()]; };
    // One side's changes: edits of any field but the quick slot, uses, deletions, additions.
    const auto change = [&](Library library) {
        for (Prompt& prompt : library) {
            if (chance(15)) prompt.title = word();
            if (chance(15)) prompt.content = word() + " {{" + word() + "}}";
            if (chance(10)) prompt.tags = {word()};
            if (chance(10)) prompt.category = word();
            if (chance(10)) prompt.isFavorite = !prompt.isFavorite;
            if (chance(10)) prompt.isArchived = !prompt.isArchived;
            if (chance(15)) prompt.displayOrder = static_cast<std::int64_t>(random() % 20);
            if (chance(25)) {
                // Used since the base: later than any use it knew.
                prompt.usageCount += 1 + static_cast<std::int64_t>(random() % 3);
                // The date moves forward by 1 to 50 seconds, so every use is later than any the
                // base knew.
                prompt.lastUsedDate = Date{prompt.lastUsedDate.secondsSinceReferenceDate + 1 + random() % 50};
            }
        }
        // Each prompt is dropped with an 8% chance, and half the time one new prompt is appended.
        std::erase_if(library, [&](const Prompt&) { return chance(8); });
        if (chance(50)) library.push_back(makePrompt(env, word(), word()));
        return library;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Library original;
        for (int index = 0; index < 12; ++index) {
            Prompt prompt = makePrompt(env, word(), word());
            prompt.displayOrder = index;
            prompt.usageCount = static_cast<std::int64_t>(random() % 4);
            original.push_back(prompt);
        }
        const Library theirs = change(original);
        const Library ours = change(original);

        const auto stored = [](const Library& library) {
            std::string text;
            for (const Prompt& prompt : library) text += prompt.jsonText() + "\n";
            return text;
        };
        // Equal as prompts are: texts canonically, whatever form either side wrote them in.
        MergedLibrary result;
        Library library;
        // Passing both result and library returns the MergedLibrary and the library merged,
        // skipping the fast road inside merge so it can be run here.
        const Library merged = merge(original, theirs, ours, &result, &library);
        const Library plain = mergedThePlainWay(original, theirs, ours);
        // EXPECT_TRUE with the stored JSON streamed out prints prompts as stored text when they
        // differ.
        EXPECT_TRUE(merged == plain) << stored(merged) << "\n" << stored(plain);

        // The library changed where no change is counted (as while the store is made): a
        // prompt put in front or taken out, one appended, or one edited where it stands.
        // The fast road takes the merge as the full road does.
        Library unseen = ours;
        // One of four changes made after the merge: a prompt put in front, the first one removed,
        // every title edited in place, or one appended.
        switch (random() % 4) {
            case 0: unseen.insert(unseen.begin(), makePrompt(env, word(), word())); break;
            case 1:
                if (!unseen.empty()) unseen.erase(unseen.begin());
                break;
            case 2:
                // Every prompt's title changes, so any title edited there meets a field changed
                // here.
                for (Prompt& prompt : unseen) prompt.title += " edited here";
                break;
            default: unseen.push_back(makePrompt(env, word(), word())); break;
        }
        Library byId = unseen;
        applyMerge(byId, MergedLibrary(result));
        Library inPlace = unseen;
        applyMergeToTheLibraryMerged(inPlace, MergedLibrary(result));
        // Applying in place must agree with applying by id on the changed library.
        EXPECT_TRUE(inPlace == byId) << stored(inPlace) << "\n" << stored(byId);
        // The very library merged takes it prompt for prompt.
        applyMergeToTheLibraryMerged(library, std::move(result));
        EXPECT_TRUE(library == merged) << stored(library) << "\n" << stored(merged);
    }
}

}  // namespace
}  // namespace quorvel
