/*
 * Tests the shared widgets offscreen: the toast's width limit, two-line cut, showing and
 * transitions; the progress dots' highlight and size; the translucent background's rounded window
 * mask; and the group box's padding. `ToastHost` places a toast at the top of a host of a chosen
 * width, the way the palette does. The text a toast draws is captured through
 * `TextRecordingDevice` so its boxes can be checked against the toast's bounds. The last test
 * saves a sheet of the components in both appearances.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "DrawnText.h"
#include "ProgressDots.h"
#include "Screenshot.h"
#include "SettingsGroupBox.h"
#include "ToastView.h"
#include "TranslucentBackground.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Long enough to need more than two lines at the toast's widest, so the cut after the second line
// can be seen.
constexpr const char* kLongMessage =
    "Smart search enabled, sort by frequency and recency, and this message goes on far beyond what two lines of a "
    "toast can hold, so that its end is never shown";

// A host of a given width that lays the toast out at the top, as the palette does.
struct ToastHost {
    QWidget host;
    // The host is the toast's Qt parent, so the toast is destroyed along with the host.
    ToastView* toast = new ToastView(&host);

    explicit ToastHost(int width) {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 12, 0, 0);
        layout->addWidget(toast, 0, Qt::AlignHCenter | Qt::AlignTop);
        layout->addStretch();
        host.resize(width, 300);
        // The host has to be shown for its layout to place and size the toast, but it never
        // appears on the display.
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
    }
};

TEST(ToastViewTest, TakesTheOfferedWidthUpTo380AndCutsTheMessageAfterTwoLines) {
    ToastHost wide(550);
    wide.toast->setContent("sparkles", "Smart search enabled, sort by frequency and recency");
    wide.toast->setShown(true, false);
    QApplication::processEvents();
    // Offered 550, the toast stops at its 380 maximum.
    EXPECT_EQ(wide.toast->width(), 380);
    const int oneLine = wide.toast->height();

    wide.toast->setContent("sparkles", kLongMessage);
    QApplication::processEvents();
    const int twoLines = wide.toast->heightForWidth(380);
    EXPECT_GT(twoLines, oneLine);
    // A second line adds less than a full one-line height, since the padding counts only once, so
    // the height sits strictly between one and two lines; three lines would reach or pass double.
    EXPECT_LT(twoLines, 2 * oneLine);  // two lines, not three or more

    ToastHost narrow(300);
    narrow.toast->setContent("list.number", "Manual sort enabled");
    narrow.toast->setShown(true, false);
    QApplication::processEvents();
    // When the host is narrower than 380, the toast keeps to the width it is offered.
    EXPECT_LE(narrow.toast->width(), 300);
}

// A word longer than the line (a path, a long title) breaks within: both lines stay inside
// the toast, the second cut with "…".
TEST(ToastViewTest, AWordLongerThanALineBreaksWithinAndIsCutAfterTheSecondLine) {
    ToastHost host(550);
    // A single 200-character word with no break points, too long for one line at 380.
    host.toast->setContent("sparkles", QString(200, u'x'));
    host.toast->setShown(true, false);
    QApplication::processEvents();
    host.toast->setGraphicsEffect(nullptr);  // its shadow would draw the toast through an image
    TextRecordingDevice screen(host.toast->size());
    host.toast->render(&screen);
    QString shown;
    for (const DrawnText& text : screen.texts()) {
        // Each run of drawn text must sit inside the toast's own rectangle.
        EXPECT_LE(text.box.right(), host.toast->width()) << text.text.toStdString();
        EXPECT_LE(text.box.bottom(), host.toast->height()) << text.text.toStdString();
        shown += text.text;
    }
    EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
    EXPECT_GT(shown.count(u'x'), 60) << "two lines of the word";
}

TEST(ToastViewTest, ShowsAndHidesAtOnceWithoutAnimation) {
    ToastHost host(550);
    EXPECT_FALSE(host.toast->isVisible());
    host.toast->setContent("list.number", "Manual sort enabled, set your custom sort in settings");
    host.toast->setShown(true, false);
    EXPECT_TRUE(host.toast->isVisible());
    EXPECT_EQ(host.toast->accessibleName(), "Manual sort enabled, set your custom sort in settings");
    host.toast->setShown(false, false);
    EXPECT_FALSE(host.toast->isVisible());
}

TEST(ToastViewTest, ATransitionEndsShownOrHiddenAndDiesWithItsView) {
    auto host = std::make_unique<ToastHost>(550);
    host->toast->setContent("sparkles", "Smart search enabled, sort by frequency and recency");
    host->toast->setShown(true, true);
    EXPECT_TRUE(host->toast->isVisible());
    host->toast->setShown(false, true);  // hidden again before the first transition ended
    // `waitUntil` polls for up to two seconds. The later hide must win over the earlier show that
    // is still running.
    EXPECT_TRUE(waitUntil([&] { return !host->toast->isVisible(); }, 2s));

    host->toast->setShown(true, true);
    // The `QPointer` becomes null once the toast is destroyed, which lets the test see that no
    // running transition kept it alive.
    QPointer<ToastView> toast = host->toast;
    host.reset();  // the panel goes away mid-transition
    pumpEvents();
    EXPECT_TRUE(toast.isNull());
}

TEST(ProgressDotsTest, HighlightsTheCurrentPageOnly) {
    ProgressDots dots(1, 4);
    EXPECT_EQ(dots.sizeHint(), QSize(4 * 10 + 3 * 6, 10));  // 8-point dots 8 apart, room for the grown one
    // The current page's dot has highlight 1 and every other dot has 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots.highlight(i), i == 1 ? 1 : 0) << i;

    dots.setCurrentPage(2, true);  // the move starts from the old dot
    EXPECT_EQ(dots.highlight(1), 1);
    EXPECT_EQ(dots.highlight(2), 0);
    // When the animation settles, the highlight has moved fully from dot 1 to dot 2.
    EXPECT_TRUE(waitUntil([&] { return dots.highlight(2) == 1 && dots.highlight(1) == 0; }, 2s));

    dots.setCurrentPage(7, false);  // outside the range: every dot plain
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots.highlight(i), 0) << i;
    dots.setCurrentPage(-1, false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots.highlight(i), 0) << i;

    // With no pages, the size hint is empty and leaves no room for a grown dot.
    ProgressDots none(0, 0);
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
}

TEST(TranslucentBackgroundTest, AnOpaqueFramelessWindowIsClippedToRoundedCorners) {
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    auto* background = new TranslucentBackground(DesignTokens::Material::popover, 10, &window);
    auto* overlay = new TranslucentBackground(DesignTokens::Material::hudWindow, 10, &window);
    window.resize(200, 100);
    background->resize(200, 100);
    overlay->setGeometry(20, 20, 100, 40);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();

    EXPECT_FALSE(background->isTranslucent());  // no compositing manager offscreen
    EXPECT_TRUE(overlay->isTranslucent());      // inside a window it blends with what is beneath
    // With a 10-point radius, the corner pixels fall outside the curve. The middle of the top edge
    // at (10, 0) and the window's centre stay inside the mask.
    const QRegion mask = window.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(199, 99)));
    EXPECT_TRUE(mask.contains(QPoint(100, 50)));
    EXPECT_TRUE(mask.contains(QPoint(10, 0)));

    // The material can be changed after construction, and the getter then reports the new one.
    background->setMaterial(DesignTokens::Material::hudWindow);
    EXPECT_EQ(background->material(), DesignTokens::Material::hudWindow);
}

TEST(SettingsGroupBoxTest, OnlyTheLastSectionIsPaddedAtTheTopAndTrailingEdge) {
    QWidget tab;
    auto* layout = new QVBoxLayout(&tab);
    auto* first = new SettingsGroupBox("Keyboard Shortcut", "keyboard", DesignTokens::GroupBoxStyle::withDivider);
    auto* last = new SettingsGroupBox("Updates", "arrow.down.circle", DesignTokens::GroupBoxStyle::plain);
    // Each box gets one checkbox, so the two contents can be compared by position.
    for (SettingsGroupBox* box : {first, last}) {
        box->contentLayout()->addWidget(new QCheckBox("Check automatically"));
        layout->addWidget(box);
    }
    tab.resize(400, 400);
    tab.setAttribute(Qt::WA_DontShowOnScreen);
    tab.show();
    QApplication::processEvents();

    const auto titleTop = [](SettingsGroupBox* box) {
        // The title's container is mapped into the box, so 0 means the title row starts at the
        // box's top edge.
        return box->titleLabel()->parentWidget()->mapTo(box, QPoint()).y();
    };
    EXPECT_EQ(titleTop(first), 0);
    EXPECT_EQ(titleTop(last), 0);
    EXPECT_LT(first->titleLabel()->y(), last->titleLabel()->y());  // 16 points of top padding in the last one
    const QWidget* firstControl = first->contentLayout()->itemAt(0)->widget();
    const QWidget* lastControl = last->contentLayout()->itemAt(0)->widget();
    EXPECT_GT(firstControl->geometry().right(), lastControl->geometry().right());  // runs to the trailing edge
    EXPECT_EQ(firstControl->x(), 16);  // 8 points of padding and 8 of content inset
    EXPECT_EQ(lastControl->x(), 16);
}

// The components at their sizes, on a panel background, to review how they look.
std::unique_ptr<QWidget> componentSheet() {
    auto sheet = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // The fixed size keeps the screenshot's dimensions the same from run to run.
    sheet->setFixedSize(560, 470);
    auto* background = new TranslucentBackground(DesignTokens::Material::popover, 10, sheet.get());
    // The background fills the whole sheet, so the rounded translucent panel frames every
    // component.
    background->setGeometry(sheet->rect());
    auto* layout = new QVBoxLayout(sheet.get());
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(14);
    // One toast whose message fits and one whose message is cut after two lines, shown together
    // for comparison.
    for (const auto& [icon, message] : {std::pair{"sparkles", "Smart search enabled, sort by frequency and recency"},
                                        std::pair{"list.number", kLongMessage}}) {
        auto* toast = new ToastView(sheet.get());
        toast->setContent(icon, message);
        toast->setShown(true, false);
        layout->addWidget(toast, 0, Qt::AlignHCenter);
    }
    layout->addWidget(new ProgressDots(1, 4, sheet.get()), 0, Qt::AlignHCenter);
    auto* first = new SettingsGroupBox("Keyboard Shortcut", "keyboard", DesignTokens::GroupBoxStyle::withDivider);
    first->contentLayout()->addWidget(new QLabel("Show Palette"));
    auto* last = new SettingsGroupBox("Updates", "arrow.down.circle", DesignTokens::GroupBoxStyle::plain);
    last->contentLayout()->addWidget(new QCheckBox("Check for updates automatically"));
    layout->addWidget(first);
    layout->addWidget(last);
    layout->addStretch();
    return sheet;
}

// Two files are expected, one for the light appearance and one for the dark.
TEST(SharedComponentsTest, Screenshot) { EXPECT_EQ(saveScreenshots("shared-components", componentSheet).size(), 2); }

}  // namespace
}  // namespace quorvel
