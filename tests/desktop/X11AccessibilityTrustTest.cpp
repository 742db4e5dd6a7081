/*
 * Checks that X11AccessibilityTrust takes its verdict only from the Session it is built with. Each
 * TrustCase pairs a Session with the expected answer, and both isTrusted and requestTrust must
 * give that answer.
 */
#include <gtest/gtest.h>

#include "X11AccessibilityTrust.h"

namespace quorvel {
namespace {

using Session = X11AccessibilityTrust::Session;

struct TrustCase {
    const char* name;
    Session session;
    bool trusted;
};

class X11AccessibilityTrustTest : public testing::TestWithParam<TrustCase> {};

TEST_P(X11AccessibilityTrustTest, TrustFollowsTheSession) {
    X11AccessibilityTrust trust(GetParam().session);
    EXPECT_EQ(trust.isTrusted(), GetParam().trusted);
    // There is no prompt to show: a request answers as the quiet check does.
    EXPECT_EQ(trust.requestTrust(), GetParam().trusted);
}

// Only the row whose first field is false and whose other three are true expects trust; each other
// row flips one or more of those fields and expects none. The lambda turns each case's name into
// its test name.
INSTANTIATE_TEST_SUITE_P(Sessions, X11AccessibilityTrustTest,
                         testing::Values(TrustCase{"X11WithBothExtensions", {false, true, true, true}, true},
                                         TrustCase{"X11WithoutXTest", {false, true, false, true}, false},
                                         TrustCase{"X11WithoutXInput2", {false, true, true, false}, false},
                                         TrustCase{"NoXServer", {false, false, false, false}, false},
                                         TrustCase{"WaylandWithoutXServer", {true, false, false, false}, false},
                                         TrustCase{
                                             "WaylandEvenWithXwaylandExtensions", {true, true, true, true}, false}),
                         [](const testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

// The settings opener refuses even a well-formed settings URL for another platform, for a session
// that is otherwise trusted.
TEST(X11AccessibilityTrustSettingsTest, ThereIsNoSettingsPageToOpen) {
    X11AccessibilityTrust trust(Session{false, true, true, true});
    EXPECT_FALSE(trust.openAccessibilitySettings("x-apple.systempreferences:com.apple.preference.security"));
}

}  // namespace
}  // namespace quorvel
