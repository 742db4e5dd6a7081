/*
 * Tests PromptSearchService. filterPrompts drops archived prompts, matches plain search text or a
 * #, mode: or category: prefix, and orders the rest by frecency or by display order. The static
 * helpers quickSlotPrompts, recentPrompts and promptsInCategory build the side lists. The file
 * also checks FoldedTextCache, which holds folded texts between searches, and the Performance log
 * lines written by filterPrompts and applySortMode, including the comparison lines that only debug
 * mode adds and their limit in the bounded shared log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "library/FoldedTextCache.h"
#include "library/PaletteSortMode.h"
#include "library/PromptSearchService.h"

namespace quorvel {
namespace {

// Raw values must match exactly, so a different case or an empty string gives no mode.
TEST(PaletteSortModeTest, RawValuesRoundTripAndMatchExactly) {
    EXPECT_EQ(rawValue(PaletteSortMode::smart), "smart");
    EXPECT_EQ(rawValue(PaletteSortMode::manual), "manual");
    EXPECT_EQ(paletteSortModeFromRawValue("smart"), PaletteSortMode::smart);
    EXPECT_EQ(paletteSortModeFromRawValue("manual"), PaletteSortMode::manual);
    EXPECT_EQ(paletteSortModeFromRawValue("Manual"), std::nullopt);
    EXPECT_EQ(paletteSortModeFromRawValue(""), std::nullopt);
}

std::vector<std::string> titles(const std::vector<Prompt>& prompts) {
    std::vector<std::string> result;
    for (const Prompt& prompt : prompts) result.push_back(prompt.title);
    return result;
}

std::vector<std::string> titles(const PromptRefs& prompts) {
    std::vector<std::string> result;
    for (const Prompt* prompt : prompts) result.push_back(prompt->title);
    return result;
}

// The result points into prompts, so that vector must outlive the returned list.
PromptRefs refs(const std::vector<Prompt>& prompts) {
    PromptRefs result;
    for (const Prompt& prompt : prompts) result.push_back(&prompt);
    return result;
}

class SearchServiceTest : public testing::Test {
protected:
    static constexpr double kHour = 3600.0;

    // A prompt last used long ago (no recency bonus), never used, at the given display order.
    Prompt prompt(std::string title, std::int64_t displayOrder = 0) {
        Prompt made = makePrompt(env, std::move(title), "Body");
        // With a usage count of zero, this date gives the frecency of 0.0 that the log tests
        // expect.
        made.lastUsedDate = env.clock.now().addingSeconds(-1000 * kHour);
        made.displayOrder = displayOrder;
        return made;
    }

    // "P0", "P1", ... in display order, with scattered usage counts: ordering them takes
    // on the order of n log n comparisons.
    std::vector<Prompt> manyPrompts(int count) {
        std::vector<Prompt> prompts;
        for (int i = 0; i < count; ++i) {
            Prompt made = prompt("P" + std::to_string(i), i);
            // Multiplying by 37 modulo 101 scatters the counts, so the input is far from sorted by
            // frecency.
            made.usageCount = (i * 37) % 101;
            prompts.push_back(std::move(made));
        }
        return prompts;
    }

    std::vector<std::string> search(const std::vector<Prompt>& prompts, std::string_view text,
                                    PaletteSortMode mode = PaletteSortMode::smart) {
        return titles(service.filterPrompts(prompts, text, mode));
    }

    TestEnvironment env;
    // The service reads the time from env.clock and debug mode from env.preferences.
    PromptSearchService service{env.clock, env.preferences};
};

TEST_F(SearchServiceTest, EmptyLibraryGivesNothingAndSaysNoneInTheClosingLines) {
    const std::vector<Prompt> none;
    EXPECT_TRUE(service.filterPrompts(none, "", PaletteSortMode::smart).empty());
    EXPECT_TRUE(PromptSearchService::quickSlotPrompts(none).empty());
    EXPECT_TRUE(PromptSearchService::recentPrompts(none).empty());
    // The static helpers write no result lines; only filterPrompts reports none with displayOrder
    // -1.
    ASSERT_EQ(env.logEntriesContaining("First result: ").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("First result: ")[0].message, "First result: none [displayOrder: -1]");
    EXPECT_EQ(env.logEntriesContaining("Last result: ")[0].message, "Last result: none [displayOrder: -1]");
}

TEST_F(SearchServiceTest, ArchivedPromptsStayOutOfThePaletteAndCategoryListsOnly) {
    Prompt archived = prompt("Archived", 0);
    archived.isArchived = true;
    archived.quickSlot = 2;
    archived.category = "Work";
    // The archived prompt gets a quick slot, a category and the newest last use, so each side list
    // has a reason to show it. Only the palette and promptsInCategory leave it out.
    archived.lastUsedDate = env.clock.now();
    Prompt active = prompt("Active", 1);
    active.category = "Work";
    const std::vector<Prompt> prompts{archived, active};

    EXPECT_EQ(search(prompts, ""), std::vector<std::string>{"Active"});
    EXPECT_EQ(search(prompts, "a"), std::vector<std::string>{"Active"});
    EXPECT_EQ(titles(PromptSearchService::promptsInCategory(prompts, "Work")), std::vector<std::string>{"Active"});
    ASSERT_EQ(PromptSearchService::quickSlotPrompts(prompts).count(2), 1u);
    EXPECT_EQ(PromptSearchService::quickSlotPrompts(prompts).at(2).title, "Archived");
    EXPECT_EQ(titles(PromptSearchService::recentPrompts(prompts)), (std::vector<std::string>{"Archived", "Active"}));
}

TEST_F(SearchServiceTest, ASearchIsAlwaysInFrecencyOrderAndTheManualOrderReturnsWhenCleared) {
    Prompt first = prompt("Alpha", 0);
    Prompt second = prompt("Beta", 1);
    second.usageCount = 3;
    const std::vector<Prompt> prompts{first, second};

    // A non-empty search ignores manual mode and ranks by frecency, where Beta's three uses win.
    // An empty search in manual mode goes back to display order.
    EXPECT_EQ(search(prompts, "a", PaletteSortMode::manual), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(search(prompts, "", PaletteSortMode::manual), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(search(prompts, "", PaletteSortMode::smart), (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST_F(SearchServiceTest, ManualOrderIsStableByDisplayOrder) {
    const std::vector<Prompt> prompts{prompt("C", 5), prompt("A", 1), prompt("B", 5), prompt("D", -2)};
    // The order is ascending displayOrder, negatives included. C and B tie at 5 and keep their
    // library order.
    EXPECT_EQ(search(prompts, "", PaletteSortMode::manual), (std::vector<std::string>{"D", "A", "C", "B"}));
}

struct PrefixCase {
    const char* searchText;
    std::vector<std::string> expected;
};

class SearchPrefixTest : public SearchServiceTest, public testing::WithParamInterface<PrefixCase> {};

// Titles name what each prompt carries, so the expected lists read as the rule.
TEST_P(SearchPrefixTest, SelectsThePromptsTheTextNames) {
    std::vector<Prompt> prompts;
    const auto add = [&](std::string title, std::set<std::string> tags, std::optional<std::string> category,
                         PlacementMode placement) {
        Prompt made = prompt(std::move(title), static_cast<std::int64_t>(prompts.size()));
        made.tags = std::move(tags);
        made.category = std::move(category);
        made.defaultEnhancement.placement = placement;
        prompts.push_back(std::move(made));
    };
    // Tags, categories and placements are chosen so each prefix case selects a different subset.
    // Every content is "Body".
    add("tag work, Work, cursor", {"work"}, "Work", PlacementMode::cursor);
    add("tag Work, Network, top", {"Work"}, "Network", PlacementMode::top);
    add("tag Network, none, bottom", {"Network"}, std::nullopt, PlacementMode::bottom);
    add("tag home, none, cursor", {"home"}, std::nullopt, PlacementMode::cursor);
    add("mode:top in the title", {}, "Personal", PlacementMode::cursor);

    EXPECT_EQ(search(prompts, GetParam().searchText), GetParam().expected) << GetParam().searchText;
}

// Prefixes are case-sensitive, so "Mode:top" is plain text and finds only the title that holds it.
// After a prefix, the rest is matched as a case-insensitive substring of a tag, the placement name
// or the category: #Work finds work, Work and Network, and mode:t finds top and bottom but not
// cursor. An empty rest, or one with a space kept in it, matches nothing. category:NONE and
// category:Uncategorized both select prompts without a category. Plain text reaches the titles and
// the content, so "body" finds all.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, SearchPrefixTest,
    testing::Values(PrefixCase{"#Work",
                               {"tag work, Work, cursor", "tag Work, Network, top", "tag Network, none, bottom"}},
                    PrefixCase{"#", {}}, PrefixCase{"#home ", {}}, PrefixCase{"Mode:top", {"mode:top in the title"}},
                    PrefixCase{"mode: top", {}}, PrefixCase{"mode:", {}},
                    PrefixCase{"mode:o",
                               {"tag work, Work, cursor", "tag Work, Network, top", "tag Network, none, bottom",
                                "tag home, none, cursor", "mode:top in the title"}},
                    PrefixCase{"mode:t", {"tag Work, Network, top", "tag Network, none, bottom"}},
                    PrefixCase{"category:NONE", {"tag Network, none, bottom", "tag home, none, cursor"}},
                    PrefixCase{"category:Uncategorized", {"tag Network, none, bottom", "tag home, none, cursor"}},
                    PrefixCase{"category:work", {"tag work, Work, cursor", "tag Work, Network, top"}},
                    PrefixCase{"category:", {}}, PrefixCase{"HOME", {"tag home, none, cursor"}},
                    PrefixCase{"none", {"tag Network, none, bottom", "tag home, none, cursor"}},
                    PrefixCase{" ",
                               {"tag work, Work, cursor", "tag Work, Network, top", "tag Network, none, bottom",
                                "tag home, none, cursor", "mode:top in the title"}},
                    PrefixCase{"body",
                               {"tag work, Work, cursor", "tag Work, Network, top", "tag Network, none, bottom",
                                "tag home, none, cursor", "mode:top in the title"}}));

TEST_F(SearchServiceTest, MatchingUsesFullUnicodeLowercaseAndCanonicalEquivalence) {
    Prompt greek = prompt("ΟΔΥΣΣΕΥΣ", 0);
    Prompt composed = prompt("Caf\u00E9 notes", 1);    // é as one code point
    Prompt decomposed = prompt("CAFE\u0301 MENU", 2);  // E + combining acute
    Prompt german = prompt("STRASSE", 3);
    const std::vector<Prompt> prompts{greek, composed, decomposed, german};

    // The Greek capitals lowercase to a word that ends in a final sigma, which the search text
    // also uses.
    EXPECT_EQ(search(prompts, "οδυσσευς"), std::vector<std::string>{"ΟΔΥΣΣΕΥΣ"});
    // Precomposed and decomposed é match each other in either direction.
    EXPECT_EQ(search(prompts, "CAF\u00C9"), (std::vector<std::string>{"Caf\u00E9 notes", "CAFE\u0301 MENU"}));
    EXPECT_EQ(search(prompts, "cafe\u0301"), (std::vector<std::string>{"Caf\u00E9 notes", "CAFE\u0301 MENU"}));
    // A bare e does not match an accented one, so accents are not stripped.
    EXPECT_EQ(search(prompts, "cafe "), std::vector<std::string>{});
    EXPECT_EQ(search(prompts, "stra\u00DFe"), std::vector<std::string>{});  // lowercasing is no case folding
}

TEST_F(SearchServiceTest, FoldedTextsFollowEveryChangeOfAPrompt) {
    std::vector<Prompt> prompts{prompt("Caf\u00E9 notes", 0), prompt("\u00C9T\u00C9", 1)};
    prompts[1].tags = {"R\u00C9SUM\u00C9"};
    EXPECT_EQ(search(prompts, "caf\u00E9"), std::vector<std::string>{"Caf\u00E9 notes"});
    EXPECT_EQ(search(prompts, "r\u00E9sum\u00E9"), std::vector<std::string>{"\u00C9T\u00C9"});

    // Changed in place: the same identifier, even the same address.
    prompts[0].title = "CR\u00C8ME";
    prompts[0].content = "Caf\u00E9 au lait";
    prompts[1].tags = {"\u00C9T\u00C9", "hiver"};
    // Each search must see the edited title, content and tags, even though the id and the address
    // stay the same.
    EXPECT_EQ(search(prompts, "cr\u00E8me"), std::vector<std::string>{"CR\u00C8ME"});
    EXPECT_EQ(search(prompts, "caf\u00E9"), std::vector<std::string>{"CR\u00C8ME"});
    EXPECT_EQ(search(prompts, "r\u00E9sum\u00E9"), std::vector<std::string>{});
    EXPECT_EQ(search(prompts, "#\u00E9t\u00E9"), std::vector<std::string>{"\u00C9T\u00C9"});

    // Two prompts under one identifier keep their own texts.
    Prompt twin = prompts[0];
    twin.title = "D\u00C9J\u00C0 VU";
    twin.content = "Body";
    prompts.push_back(twin);
    EXPECT_EQ(search(prompts, "d\u00E9j\u00E0"), std::vector<std::string>{"D\u00C9J\u00C0 VU"});
    EXPECT_EQ(search(prompts, "cr\u00E8me"), std::vector<std::string>{"CR\u00C8ME"});
}

// Ten libraries of 100 new prompts each pass through one cache. After each round the cache may
// hold at most twice the current library, so texts of prompts no longer searched have to be
// dropped.
TEST(FoldedTextCacheTest, TextsOfPromptsNoLongerSearchedDoNotAccumulate) {
    TestEnvironment env;
    FoldedTextCache cache;
    for (int library = 0; library < 10; ++library) {
        std::vector<Prompt> prompts;
        for (int i = 0; i < 100; ++i) prompts.push_back(makePrompt(env, "\u00C9t\u00E9 " + std::to_string(i), "Body"));
        // The count is given before any folded call, and endSearch closes the round.
        cache.beginSearch(prompts.size());
        for (std::size_t i = 0; i < prompts.size(); ++i) {
            // Field 0 with the title returns the title lowercased.
            EXPECT_TRUE(cache.folded(i, prompts[i], 0, prompts[i].title).starts_with("\u00E9t\u00E9 "));
        }
        cache.endSearch();
        EXPECT_LE(cache.promptCount(), 2 * prompts.size());
    }
}

TEST_F(SearchServiceTest, RecentUseOutweighsMoreUsesLongAgo) {
    Prompt recent = prompt("Recent", 1);
    recent.usageCount = 10;
    recent.lastUsedDate = env.clock.now().addingSeconds(-2 * kHour);
    Prompt old = prompt("Old", 0);
    old.usageCount = 19;
    old.lastUsedDate = env.clock.now().addingSeconds(-101 * kHour);

    // The expected values fit ten points per use plus 100 minus the hours since the last use, with
    // that part not going below zero: 10 × 10 + 98 = 198 and 19 × 10 + 0 = 190.
    EXPECT_DOUBLE_EQ(PromptSearchService::frecencyScore(recent, env.clock.now()), 198.0);
    EXPECT_DOUBLE_EQ(PromptSearchService::frecencyScore(old, env.clock.now()), 190.0);
    EXPECT_EQ(search({old, recent}, ""), (std::vector<std::string>{"Recent", "Old"}));

    Prompt future = prompt("Future", 2);
    future.lastUsedDate = env.clock.now().addingSeconds(10 * kHour);
    // A last use ten hours ahead is not capped: 0 uses plus 100 + 10 gives 110.
    EXPECT_DOUBLE_EQ(PromptSearchService::frecencyScore(future, env.clock.now()), 110.0);
}

TEST_F(SearchServiceTest, ScoresWithinTheThresholdFallBackToDisplayOrderThenLibraryOrder) {
    // B scores 1. A is 0.18 seconds older and scores 0.00005 less, which counts as a tie, so A's
    // lower displayOrder puts it first.
    Prompt b = prompt("B", 2);
    b.lastUsedDate = env.clock.now().addingSeconds(-99 * kHour);  // score 1
    Prompt a = prompt("A", 1);
    a.lastUsedDate = b.lastUsedDate.addingSeconds(-0.00005 * kHour);  // lower, within the threshold
    EXPECT_EQ(search({b, a}, ""), (std::vector<std::string>{"A", "B"}));

    Prompt c = prompt("C", 2);
    c.lastUsedDate = b.lastUsedDate;
    // Equal scores and equal display orders fall back to library order, in either input order.
    EXPECT_EQ(search({c, b}, ""), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(search({b, c}, ""), (std::vector<std::string>{"B", "C"}));

    Prompt clear = prompt("Clear", 0);
    clear.lastUsedDate = b.lastUsedDate.addingSeconds(-0.001 * kHour);  // lower beyond it: by score
    // A score 0.001 lower is beyond the threshold, so the score decides even against displayOrder
    // 0.
    EXPECT_EQ(search({clear, b}, ""), (std::vector<std::string>{"B", "Clear"}));
}

TEST_F(SearchServiceTest, ScoresThatBreakTransitivityStillGiveEveryPromptOnce) {
    // Neighbours differ by 0.00006, within the threshold; prompts two apart differ by
    // 0.00012, beyond it, and the display orders run against the scores.
    std::vector<Prompt> prompts;
    const Date base = env.clock.now().addingSeconds(-50 * kHour);
    // Display orders fall from 400 to 1 while the scores fall too, so the tie-break and the score
    // disagree all along the chain.
    for (int i = 0; i < 400; ++i) {
        Prompt made = prompt("P" + std::to_string(i), 400 - i);
        made.lastUsedDate = base.addingSeconds(-i * 0.00006 * kHour);
        prompts.push_back(std::move(made));
    }
    const auto ordered = service.filterPrompts(prompts, "", PaletteSortMode::smart);
    ASSERT_EQ(ordered.size(), prompts.size());
    std::set<std::string> seen;
    for (const Prompt* each : ordered) seen.insert(each->id());
    // Every id must appear exactly once among the results.
    EXPECT_EQ(seen.size(), prompts.size());
}

TEST_F(SearchServiceTest, QuickSlotsGoToTheLastHolderAndIgnoreNumbersOutsideOneToNine) {
    Prompt first = prompt("First");
    first.quickSlot = 3;
    Prompt second = prompt("Second");
    second.quickSlot = 3;
    Prompt ten = prompt("Ten");
    ten.quickSlot = 10;
    Prompt zero = prompt("Zero");
    zero.quickSlot = 0;
    Prompt nine = prompt("Nine");
    nine.quickSlot = 9;

    // Of the two prompts on slot 3, the later one holds it; slots 0 and 10 produce no entry.
    const auto slots = PromptSearchService::quickSlotPrompts({first, second, ten, zero, nine});
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots.at(3).title, "Second");
    EXPECT_EQ(slots.at(9).title, "Nine");
}

TEST_F(SearchServiceTest, RecentPromptsAreTheFiveNewestWithTiesInLibraryOrder) {
    std::vector<Prompt> prompts;
    for (int i = 0; i < 7; ++i) {
        Prompt made = prompt("P" + std::to_string(i));
        made.lastUsedDate = env.clock.now().addingSeconds(i == 6 ? -10.0 : -100.0 * (i % 3));
        prompts.push_back(made);
    }
    // Dates: P0 0, P1 -100, P2 -200, P3 0, P4 -100, P5 -200, P6 -10.
    EXPECT_EQ(titles(PromptSearchService::recentPrompts(prompts)),
              (std::vector<std::string>{"P0", "P3", "P6", "P1", "P4"}));
    // A list shorter than five returns all its prompts, newest first.
    EXPECT_EQ(titles(PromptSearchService::recentPrompts({prompts[2], prompts[6], prompts[0]})),
              (std::vector<std::string>{"P0", "P6", "P2"}));
}

TEST_F(SearchServiceTest, CategoryListsCompareExactlyUpToCanonicalEquivalence) {
    Prompt upper = prompt("Upper", 2);
    upper.category = "Work";
    Prompt lower = prompt("Lower", 1);
    lower.category = "work";
    Prompt none = prompt("None", 0);
    Prompt composed = prompt("Composed", 1);
    composed.category = "Caf\u00E9";
    Prompt later = prompt("Later", 0);
    later.category = "Work";
    const std::vector<Prompt> prompts{upper, lower, none, composed, later};

    // Categories are compared case-sensitively but treat both encodings of é as one. Results come
    // in displayOrder order: Later at 0, then Upper at 2.
    EXPECT_EQ(titles(PromptSearchService::promptsInCategory(prompts, "work")), std::vector<std::string>{"Lower"});
    EXPECT_EQ(titles(PromptSearchService::promptsInCategory(prompts, "Work")),
              (std::vector<std::string>{"Later", "Upper"}));
    // std::nullopt selects the prompts that have no category.
    EXPECT_EQ(titles(PromptSearchService::promptsInCategory(prompts, std::nullopt)), std::vector<std::string>{"None"});
    EXPECT_EQ(titles(PromptSearchService::promptsInCategory(prompts, "Cafe\u0301")),
              std::vector<std::string>{"Composed"});
}

TEST_F(SearchServiceTest, LogsTheFilterStepsAndComparisonsOnlyInDebugMode) {
    Prompt used = prompt("Used", 4);
    used.usageCount = 10;
    used.lastUsedDate = env.clock.now().addingSeconds(-2 * kHour);
    Prompt archived = prompt("Gone", 1);
    archived.isArchived = true;
    const std::vector<Prompt> prompts{used, prompt("Unused", 1), archived};
    // These lines appear only in debug mode: the prompt count after each filter step, and each
    // comparison.
    const std::vector<std::string> debugModeOnly{
        "After archive filter: 2 prompts",
        "After search filter: 2 prompts",
        "Comparing by frecency: Unused[1] (0.0) vs Used[4] (198.0) -> false",
    };
    // The search text "u" is not empty, so manual is logged as passed in, but applySortMode runs
    // with smart.
    const std::vector<std::string> always{
        "filterPrompts called: total=3, searchText='u', sortMode=manual",
        "applySortMode called with sortMode: smart, prompts count: 2",
        "applySortMode result (first 3):",
        "  0: Used [displayOrder: 4, frecency: 198.0]",
        "  1: Unused [displayOrder: 1, frecency: 0.0]",
        "applySortMode result (last 3):",
        "  0: Used [displayOrder: 4, frecency: 198.0]",
        "  1: Unused [displayOrder: 1, frecency: 0.0]",
        "filterPrompts returning 2 prompts",
        "First result: Used [displayOrder: 4]",
        "Last result: Unused [displayOrder: 1]",
    };
    for (const bool debugMode : {true, false}) {
        // Each run starts from an empty shared log with debug mode switched through preferences.
        LogService::shared().clearLogs();
        env.preferences.set(AppSettings::debugModeKey, debugMode);
        service.filterPrompts(prompts, "u", PaletteSortMode::manual);

        // The shared log is read directly here, so the loop runs until idle first.
        env.loop.runUntilIdle();
        std::vector<std::string> messages;
        for (const LogEntry& entry : LogService::shared().logs()) {
            if (entry.category != "Performance") continue;
            EXPECT_EQ(entry.level, LogLevel::debug);
            messages.push_back(entry.message);
        }
        std::vector<std::string> expected = always;
        if (debugMode) {
            // The two counts go right after the call line, and the single comparison that two
            // prompts need goes after the applySortMode line.
            expected.insert(expected.begin() + 1, debugModeOnly.begin(), debugModeOnly.begin() + 2);
            expected.insert(expected.begin() + 4, debugModeOnly[2]);
        }
        EXPECT_EQ(messages, expected) << "debug mode " << debugMode;
    }
}

TEST_F(SearchServiceTest, OrderingsOutsideDebugModeLeaveEarlierErrorsInTheLog) {
    // Ordering 200 prompts with scattered counts takes many comparisons, and four orderings
    // outside debug mode must not push the earlier error out of the bounded log.
    const std::vector<Prompt> prompts = manyPrompts(200);
    logError("Could not save the prompt library", LogCategory::prompt);
    // A word typed letter by letter: one ordering per keystroke.
    for (const std::string_view typed : {"p", "p1", "p12"})
        service.filterPrompts(prompts, typed, PaletteSortMode::smart);
    service.filterPrompts(prompts, "", PaletteSortMode::smart);

    EXPECT_EQ(env.logEntriesContaining("Could not save the prompt library").size(), 1u);
}

TEST_F(SearchServiceTest, TieComparisonsAndScoreTextsAreLoggedAsWritten) {
    Prompt a = prompt("A", 2);
    // A and B both score 0.5, so the tie-break by displayOrder decides the order, and the scores
    // are printed with one decimal.
    a.lastUsedDate = env.clock.now().addingSeconds(-99.5 * kHour);  // 0.5
    Prompt b = prompt("B", 1);
    b.lastUsedDate = a.lastUsedDate;
    const std::vector<Prompt> prompts{a, b};
    env.preferences.set(AppSettings::debugModeKey, true);
    service.applySortMode(refs(prompts), PaletteSortMode::smart);

    EXPECT_EQ(env.logEntriesContaining("Comparing by displayOrder (TIEBREAKER): ").at(0).message,
              "Comparing by displayOrder (TIEBREAKER): B[1] vs A[2] -> true");
    EXPECT_EQ(env.logEntriesContaining("  0: ").at(0).message, "  0: B [displayOrder: 1, frecency: 0.5]");
}

TEST_F(SearchServiceTest, OnlyTheComparisonsTheLogCanStillHoldAreWritten) {
    // 300 prompts in debug mode produce more comparisons than the log can keep.
    const std::vector<Prompt> prompts = manyPrompts(300);
    env.preferences.set(AppSettings::debugModeKey, true);
    service.applySortMode(refs(prompts), PaletteSortMode::smart);

    // The newest 1000 entries are what the log keeps; all of them must be there, ending
    // with the result lines, and the comparisons before them must be contiguous.
    env.loop.runUntilIdle();
    const auto& logs = LogService::shared().logs();
    // The log is full, and its last entry is the line for the final result, index 299.
    ASSERT_EQ(logs.size(), LogService::maxLogs);
    EXPECT_EQ(logs.back().message.rfind("  299: ", 0), 0u);
    std::size_t comparisons = 0;
    for (const LogEntry& entry : logs) {
        // The comparison lines fill every slot not taken by the result lines.
        if (entry.message.starts_with("Comparing by ")) ++comparisons;
    }
    EXPECT_EQ(comparisons, LogService::maxLogs - 8);  // the result header lines and six result lines follow
}

}  // namespace
}  // namespace quorvel
