/*
 * Exercises the two steps of a manual reorder. moveBefore takes the dragged id out of the shown id
 * list, reinserts it just before the target and returns a DropPlacement. Only on moved does the
 * caller pass the new list to numberInOrder, which gives each library prompt its index in that
 * list as displayOrder. Prompts missing from the shown list keep their numbers, so gaps, repeats
 * and shared numbers can remain afterwards.
 */
#include <gtest/gtest.h>

#include "fakes/OrganizationTestbed.h"
#include "organization/ManualReorder.h"

namespace quorvel {
namespace {

struct ReorderCase {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> library;  // title, display order
    std::vector<std::string> shown;                             // titles, in shown order
    std::string dragged;
    std::string target;
    DropPlacement placement;
    std::vector<std::int64_t> orders;  // afterwards, in library order
};

// Four prompts numbered 0 to 3 and all shown, in library order.
const std::vector<std::pair<std::string, std::int64_t>> kFour = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}};
const std::vector<std::string> kFourShown = {"A", "B", "C", "D"};

class ManualReorderTest : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(ManualReorderTest, DraggedPromptLandsBeforeTheTargetAndTheShownAreNumbered) {
    const ReorderCase& c = GetParam();
    TestEnvironment env;
    std::vector<Prompt> library;
    for (const auto& [title, order] : c.library)
        library.push_back(makePrompt(env, {.title = title, .displayOrder = order}));
    // A title not in the library maps to an id no prompt has, so a case can drag a prompt that is
    // gone.
    const auto idOf = [&](const std::string& title) {
        for (const Prompt& prompt : library) {
            if (prompt.title == title) return prompt.id();
        }
        return "missing-" + title;
    };
    std::vector<std::string> ids;
    for (const std::string& title : c.shown) ids.push_back(idOf(title));
    const std::vector<std::string> before = ids;

    // A drop on a later row ends just above it: A onto D gives B, C, A, D, so A ends second to
    // last.
    EXPECT_EQ(moveBefore(ids, idOf(c.dragged), idOf(c.target)), c.placement);
    if (c.placement == DropPlacement::moved) {
        // Renumbering only follows a move, as a drop does; a refused drop must leave the id list
        // as it was.
        numberInOrder(library, ids);
    } else {
        EXPECT_EQ(ids, before);
    }
    std::vector<std::int64_t> orders;
    for (const Prompt& prompt : library) orders.push_back(prompt.displayOrder);
    EXPECT_EQ(orders, c.orders);
}

// Worked example: Up drags D before B, giving A, D, B, C, numbered 0 to 3, so library order A, B,
// C, D reads 0, 2, 3, 1. In the filtered case C before A gives C, A, B numbered 0, 1, 2, while
// hidden H keeps 1.
INSTANTIATE_TEST_SUITE_P(
    Drops, ManualReorderTest,
    ::testing::Values(
        ReorderCase{"Down", kFour, kFourShown, "A", "C", DropPlacement::moved, {1, 0, 2, 3}},
        ReorderCase{"Up", kFour, kFourShown, "D", "B", DropPlacement::moved, {0, 2, 3, 1}},
        ReorderCase{"OntoItself", kFour, kFourShown, "B", "B", DropPlacement::ontoItself, {0, 1, 2, 3}},
        ReorderCase{"FirstOntoLastEndsSecondToLast", kFour, kFourShown, "A", "D", DropPlacement::moved, {2, 0, 1, 3}},
        ReorderCase{"LastOntoFirstEndsFirst", kFour, kFourShown, "D", "A", DropPlacement::moved, {1, 2, 3, 0}},
        ReorderCase{"GapsAndRepeatsRenumbered",
                    {{"X", 3}, {"Y", 3}, {"Z", 7}},
                    {"X", "Y", "Z"},
                    "X",
                    "Z",
                    DropPlacement::moved,
                    {1, 0, 2}},
        // H is hidden (another category, say): it keeps its number, which C now shares.
        ReorderCase{"FilteredViewLeavesHiddenNumbers",
                    {{"A", 0}, {"H", 1}, {"B", 2}, {"C", 5}},
                    {"A", "B", "C"},
                    "C",
                    "A",
                    DropPlacement::moved,
                    {1, 1, 2, 0}},
        ReorderCase{"DraggedNotShown", kFour, {"A", "B", "C"}, "D", "A", DropPlacement::notFound, {0, 1, 2, 3}},
        ReorderCase{"TargetNotShown", kFour, {"A", "B", "C"}, "A", "D", DropPlacement::notFound, {0, 1, 2, 3}},
        ReorderCase{"DraggedGoneFromLibrary", kFour, kFourShown, "Gone", "A", DropPlacement::notFound, {0, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

// The unknown id still takes index 0, so B, second in the list, gets 1 and A gets 2.
TEST(NumberInOrderTest, SkipsIdsWithoutAPromptButCountsTheirPlace) {
    TestEnvironment env;
    std::vector<Prompt> library =
        makePrompts(env, {{.title = "A", .displayOrder = 9}, {.title = "B", .displayOrder = 9}});
    numberInOrder(library, {"no-such-id", library[1].id(), library[0].id()});
    EXPECT_EQ(library[1].displayOrder, 1);
    EXPECT_EQ(library[0].displayOrder, 2);
}

}  // namespace
}  // namespace quorvel
