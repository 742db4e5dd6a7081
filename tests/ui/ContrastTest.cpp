// Contrast (WCAG 2 relative luminance) of text, control borders and the keyboard focus ring
// against what they are drawn on, in the light and the dark appearance: text at least 4.5:1,
// borders and the focus ring 3:1.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "../core/library/LibraryTestSupport.h"
#include "Design.h"
#include "QtAppearance.h"
#include "editor/PromptEditorView.h"
#include "fakes/OrganizationTestbed.h"
#include "fakes/SettingsTestbed.h"
#include "onboarding/OnboardingStyle.h"
#include "onboarding/OnboardingWidgetTestbed.h"
#include "onboarding/WelcomePageView.h"
#include "settings/QuickSlotsSettingsTab.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsUiTestbed.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutFieldView.h"
#include "settings/organization/OrganizationSettingsTab.h"

namespace quorvel {
namespace {

using namespace DesignTokens;

// Computes the relative luminance of a colour: each channel from 0 to 1 is made linear with the
// sRGB curve, then weighted. White gives 1 and black gives 0.
double luminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Computes the contrast ratio, which does not depend on argument order and ranges from 1 (same
// luminance) to 21 (white on black: 1.05 / 0.05).
double contrast(const QColor& one, const QColor& other) {
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// A token colour as it shows over `background`.
QColor over(const DynamicColor& token, bool dark, const QColor& background) {
    // The token's colour for the given appearance, with an alpha from 0 to 1 that says how much of
    // it covers the background.
    const Rgba& color = token.resolved(dark);
    const auto mix = [&](int channel, int behind) {
        // Alpha blending per channel, e.g. channel 0 at alpha 0.5 over 255 gives qRound(127.5) =
        // 128; the result is always opaque.
        return qRound(channel * color.alpha + behind * (1 - color.alpha));
    };
    return QColor(mix(color.red, background.red()), mix(color.green, background.green()),
                  mix(color.blue, background.blue()));
}

// White at the selected-row secondary opacity, the same in both appearances, for the second line
// of a selected palette row.
constexpr Rgba selectedSecondaryWhite{255, 255, 255, selectedSecondaryTextOpacity};
constexpr DynamicColor selectedSecondaryText{selectedSecondaryWhite, selectedSecondaryWhite};

// Sizes the widget to its size hint and fills the image with the window colour first, so parts the
// widget leaves unpainted look as they would in a window. RGB32 keeps no alpha.
QImage rendered(QWidget& widget) {
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(QApplication::palette().color(QPalette::Window));
    widget.render(&image);
    return image;
}

// The colour of a button's face where its title goes.
QColor buttonFace() {
    // The title is only spaces, so the pixel in the middle of the face is not covered by a glyph.
    QPushButton button("    ");
    const QImage image = rendered(button);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The strongest contrast with the field along the middle row of an unchecked indicator:
// its border, if it can be seen at all.
double indicatorBorderContrast(QWidget& indicator) {
    const QImage image = rendered(indicator);
    const QColor field = QApplication::palette().color(QPalette::Base);
    // Starts at 1, the lowest ratio, so an indicator with no visible border scores 1 and fails.
    double strongest = 1;
    for (int x = 0; x < image.width(); ++x) {
        strongest = std::max(strongest, contrast(image.pixelColor(x, image.height() / 2), field));
    }
    return strongest;
}

// The strongest contrast of a control's left edge, along its middle row, with both the
// field and the window: its border, if it stands out from both.
double fieldBorderContrast(QWidget& control) {
    const QImage image = rendered(control);
    const QPalette& palette = QApplication::palette();
    double strongest = 1;
    // Only the four leftmost columns are scanned, where a border would be. A pixel counts only by
    // its weaker contrast, so it must stand out from both the field and the window.
    for (int x = 0; x < std::min(4, image.width()); ++x) {
        const QColor pixel = image.pixelColor(x, image.height() / 2);
        strongest = std::max(strongest, std::min(contrast(pixel, palette.color(QPalette::Base)),
                                                 contrast(pixel, palette.color(QPalette::Window))));
    }
    return strongest;
}

// The title colour a button's style sheet gives it against its face.
double titleContrast(QWidget& button) {
    // Polishing applies the style sheet to the palette before it is read; without it, the default
    // palette would be measured.
    button.ensurePolished();
    return contrast(button.palette().color(QPalette::ButtonText), button.palette().color(QPalette::Button));
}

// The strongest contrast of an icon's opaque pixels, drawn checked, with `background`.
double checkedSymbolContrast(const QIcon& icon, const QColor& background) {
    // Uses the icon's 16 by 16 pixmap in its On state, the checked look of the toggle.
    const QImage image = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels count, so the blended edges of the symbol neither raise nor
            // lower the result.
            if (pixel.alpha() == 255) strongest = std::max(strongest, contrast(pixel, background));
        }
    }
    // Returns 1 when the pixmap has no fully opaque pixel.
    return strongest;
}

class ContrastTest : public testing::Test {
protected:
    // Saved so that each test gives back the application palette it found, whatever the appearance
    // switches left behind.
    const QPalette original = QApplication::palette();
    ~ContrastTest() override { QApplication::setPalette(original); }

    // Runs `check` with the application's style in the light, then in the dark appearance.
    static void inEachAppearance(const std::function<void(bool dark)>& check) {
        // Light runs before dark, and the style goes back to the system one at the end. Failures
        // carry the appearance through SCOPED_TRACE.
        QtAppearance appearance;
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            appearance.setStyle(dark ? Appearance::Style::dark : Appearance::Style::light);
            check(dark);
        }
        appearance.setStyle(Appearance::Style::system);
    }
};

TEST_F(ContrastTest, TextAndControlBordersStandOutInBothAppearances) {
    QtAppearance appearance;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.setStyle(dark ? Appearance::Style::dark : Appearance::Style::light);
        const QPalette palette = QApplication::palette();
        const QColor window = palette.color(QPalette::Window);
        const QColor field = palette.color(QPalette::Base);
        // The popover material is resolved for the current appearance and then taken without its
        // alpha, so the palette background is measured as opaque.
        const QColor popover = design::toQColor(materialColor(Material::popover).resolved(dark)).toRgb();
        const QColor popoverOpaque(popover.red(), popover.green(), popover.blue());
        const QColor face = buttonFace();
        // Accent fill blended over the window: the background of white text on accent surfaces and
        // of the selected row's second line.
        const QColor accentFill = over(accentFillColor, dark, window);
        const struct {
            const char* what;
            QColor foreground, background;
            // Minimum ratio per pair: 4.5 for text and 3 for borders.
            double least;
        } pairs[] = {
            {"primary text", over(primaryTextColor, dark, window), window, 4.5},
            {"secondary text", over(secondaryTextColor, dark, window), window, 4.5},
            {"secondary text in the palette", over(secondaryTextColor, dark, popoverOpaque), popoverOpaque, 4.5},
            {"tertiary text: onboarding hints, Skip, choice rings", over(tertiaryTextColor, dark, window), window, 4.5},
            {"green status: Defaults Version", over(greenTextColor, dark, window), window, 4.5},
            {"orange status: Defaults Version, slot hint, permission explanation", over(orangeTextColor, dark, window),
             window, 4.5},
            {"accent text on the window: contact link", over(accentTextColor, dark, window), window, 4.5},
            {"accent text on the field: selected category, recording shortcut", over(accentTextColor, dark, field),
             field, 4.5},
            {"orange button title: Force Reload", over(orangeTextColor, dark, face), face, 4.5},
            {"red button title: Clear All Prompts", over(redTextColor, dark, face), face, 4.5},
            {"red text: editor error, shortcut refusal, quick slot error", over(redTextColor, dark, window), window,
             4.5},
            {"title on the unassigned slot badge", Qt::white, over(neutralBadgeColor, dark, window), 4.5},
            {"white on the accent: selected row, filled buttons, slot and info badges, key cap", Qt::white, accentFill,
             4.5},
            {"second line of the selected palette row", over(selectedSecondaryText, dark, accentFill), accentFill, 4.5},
            {"white on the orange key cap and the warning badge", Qt::white, over(orangeFillColor, dark, window), 4.5},
            {"white on the error badge", Qt::white, over(redFillColor, dark, window), 4.5},
            {"white on the debug badge", Qt::white, over(purpleFillColor, dark, window), 4.5},
            {"white on the success badge", Qt::white, over(greenFillColor, dark, window), 4.5},
            {"selected rows and text", palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight),
             4.5},
            {"check box and radio border on the field", controlBorderColor(palette), field, 3},
            {"check box and radio border on the window", controlBorderColor(palette), window, 3},
        };
        for (const auto& pair : pairs) {
            // The failure message carries both colours' names, so a failing pair shows the colours
            // that were measured.
            EXPECT_GE(contrast(pair.foreground, pair.background), pair.least)
                << pair.what << ": " << pair.foreground.name().toStdString() << " on "
                << pair.background.name().toStdString();
        }

        // Both indicators are unchecked by default, so their border alone is measured against the
        // field.
        QCheckBox checkBox;
        QRadioButton radioButton;
        EXPECT_GE(indicatorBorderContrast(checkBox), 3) << "check box";
        EXPECT_GE(indicatorBorderContrast(radioButton), 3) << "radio button";
    }
    appearance.setStyle(Appearance::Style::system);
}

TEST_F(ContrastTest, FieldBordersAndButtonTitlesOfTheWindowsStandOut) {
    QtAppearance appearance;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.setStyle(dark ? Appearance::Style::dark : Appearance::Style::light);
        QLineEdit lineEdit;
        QPlainTextEdit textEdit;
        QComboBox comboBox;
        QSpinBox spinBox;
        // One segment is selected, so the picker draws both a selected and an unselected segment.
        SegmentedPicker segments({"Light", "Dark"}, 120, [](int) {});
        segments.setSelected(1);
        SettingsTestbed settings;
        ShortcutFieldView shortcutField({settings.keyCapture, settings.env.loop, settings.matchingPause},
                                        [](const std::optional<KeyboardShortcut>&) {});
        TestEnvironment env;
        PromptEditorView editor(
            makePrompt(env, "Title", "Content"), {"Writing"}, FontSize::medium, env.uuids,
            [](const Prompt&) { return std::nullopt; }, [] {});
        OrganizationTestbed bed({{.title = "Prompt"}});
        OrganizationSettingsTab organization{bed.store, bed.env.loop, bed.env.clock, bed.env.uuids,
                                             [] { return FontSize::medium; }};
        // Runs the work queued on the testbed's loop, so the organization tab has built its
        // controls before they are looked up by name.
        bed.env.loop.runUntilIdle();
        const auto inEditor = [&](const char* name) { return editor.findChild<QWidget*>(name); };
        const auto inOrganization = [&](const char* name) { return organization.findChild<QWidget*>(name); };

        const struct {
            const char* what;
            QWidget* control;
        } fields[] = {
            {"line edit", &lineEdit},
            {"text edit", &textEdit},
            {"combo box", &comboBox},
            {"spin box", &spinBox},
            {"segmented picker", &segments},
            {"shortcut field", &shortcutField},
            {"editor title field", inEditor("prompt-title-field")},
            {"editor content", inEditor("prompt-content-editor")},
            {"editor category menu", inEditor("prompt-category-menu")},
        };
        for (const auto& field : fields) {
            // ASSERT rather than EXPECT, because a missing control would otherwise be
            // dereferenced.
            ASSERT_NE(field.control, nullptr) << field.what;
            EXPECT_GE(fieldBorderContrast(*field.control), 3) << field.what;
        }
        // Titles of these two organization buttons must reach 4.5:1 against the face their palette
        // gives them.
        for (const char* name : {"delete-selected-button", "new-prompt-button"}) {
            ASSERT_NE(inOrganization(name), nullptr) << name;
            EXPECT_GE(titleContrast(*inOrganization(name)), 4.5) << name;
        }
        // All prompts is the selected sidebar entry here; its title colour is measured against the
        // field colour.
        QWidget* selectedCategory = inOrganization("all-prompts-entry");
        ASSERT_NE(selectedCategory, nullptr);
        selectedCategory->ensurePolished();
        EXPECT_GE(contrast(selectedCategory->palette().color(QPalette::ButtonText),
                           QApplication::palette().color(QPalette::Base)),
                  4.5)
            << "selected category on the sidebar";
        auto* smartSort = organization.findChild<QToolButton*>("palette-sort-smart");
        ASSERT_NE(smartSort, nullptr);
        // The smart sort toggle must be the checked one, or the On pixmap would not be what is
        // shown.
        ASSERT_TRUE(smartSort->isChecked());
        // The background is the accent fill as resolved, not blended, because the checked toggle
        // is filled with it.
        EXPECT_GE(checkedSymbolContrast(smartSort->icon(), design::toQColor(accentFillColor.resolved(dark))), 4.5)
            << "symbol of the chosen sort mode, beside its white title";
        ASSERT_NE(inEditor("prompt-editor-error"), nullptr);
        EXPECT_GE(contrast(inEditor("prompt-editor-error")->palette().color(QPalette::WindowText),
                           QApplication::palette().color(QPalette::Window)),
                  4.5)
            << "editor error";
        ASSERT_NE(inEditor("save-button"), nullptr);
        EXPECT_GE(titleContrast(*inEditor("save-button")), 4.5) << "save button";
    }
    appearance.setStyle(Appearance::Style::system);
}

TEST_F(ContrastTest, DropDownMenusHaveAnEdgeOverTheRowsTheyOpenOn) {
    inEachAppearance([](bool) {
        QMenu menu;
        menu.addAction("Writing");
        menu.addAction("Coding");
        // The menu is never shown, so it is sized to its hint before rendering.
        menu.resize(menu.sizeHint());
        QComboBox combo;
        combo.addItems({"All", "INFO", "WARN"});
        // The combo box is shown before its popup opens, so the list gets a container window whose
        // edge can be read.
        combo.show();
        combo.showPopup();
        const struct {
            const char* what;
            QWidget* popup;
        } popups[] = {{"menu", &menu}, {"drop-down list", combo.view()->parentWidget()}};
        for (const auto& each : popups) {
            QImage image(each.popup->size(), QImage::Format_RGB32);
            each.popup->render(&image);
            // Column 0 is the popup's outer edge and column 4 lies inside it. The edge must stand
            // out both from the field colour of the rows beneath and from the popup's own inside.
            const QColor edge = image.pixelColor(0, image.height() / 2);
            const QColor inside = image.pixelColor(4, image.height() / 2);
            EXPECT_GE(contrast(edge, QApplication::palette().color(QPalette::Base)), 3)
                << each.what << " over a row: " << edge.name().toStdString();
            EXPECT_GE(contrast(edge, inside), 3)
                << each.what << ": " << edge.name().toStdString() << " beside " << inside.name().toStdString();
        }
        // Closes the popup before the combo box goes out of scope.
        combo.hidePopup();
    });
}

// The colour `distance` pixels left of the control's left edge (inside it when negative),
// on its middle row, in the window's image.
QColor besideLeftEdge(const QImage& window, const QWidget& control, int distance) {
    // The middle of the control's left edge in window coordinates. A distance of 1 reads the
    // column where a focus ring is drawn, and 5 reads what surrounds it.
    const QPoint edge = control.mapTo(control.window(), QPoint(0, control.height() / 2));
    return window.pixelColor(edge.x() - distance, edge.y());
}

// The weakest contrast with `ring` of the control's colours three pixels inside its left
// edge, over the middle half of its height.
double weakestContrastInside(const QImage& window, const QWidget& control, const QColor& ring) {
    const QPoint topLeft = control.mapTo(control.window(), QPoint(3, 0));
    // Starts at 21, the highest ratio, so the lowest contrast found along the column wins.
    double weakest = 21;
    // Only the middle half of the height is scanned, e.g. rows 7 to 20 of a 28-pixel control,
    // which keeps rounded corners out of the scan.
    for (int y = control.height() / 4; y < control.height() * 3 / 4; ++y) {
        weakest = std::min(weakest, contrast(ring, window.pixelColor(topLeft.x(), topLeft.y() + y)));
    }
    return weakest;
}

TEST_F(ContrastTest, TheKeyboardFocusRingStandsOutFromEachControlAndWhatSurroundsIt) {
    inEachAppearance([](bool) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // The 12-pixel margin leaves room left of each control for the ring at 1 pixel and the
        // surroundings at 5.
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(12);
        onboarding::FlowButton* continueButton = onboarding::button("Continue", "onboarding-primary-button");
        // The Continue button gets the accent fill, so the ring is checked against a filled face
        // too.
        onboarding::styleFilled(*continueButton, design::color(accentFillColor), 13);
        SettingsTestbed settings;
        TestEnvironment env;
        auto* editor = new PromptEditorView(
            makePrompt(env, "Title", "Content"), {"Writing"}, FontSize::medium, env.uuids,
            [](const Prompt&) { return std::nullopt; }, [] {});
        OnboardingWidgetTestbed onboarding;
        auto* welcome = new WelcomePageView(onboarding.environment());
        SettingsUiTestbed slots;
        auto* quickSlots = new QuickSlotsSettingsTab(slots.environment());
        const auto in = [](QWidget* view, const char* name) { return view->findChild<QWidget*>(name); };
        auto* chosenFrom = new QComboBox;
        chosenFrom->addItems({"Light", "Dark", "Auto"});
        // Each control gets the focus from the keyboard, then takes `keys` (to the menu it
        // opens while one is open): the ring is around it still. A control with a face of its
        // own stands out from the ring too; a flat one has its title next to the ring.
        const struct {
            const char* what;
            QWidget* control;
            std::vector<Qt::Key> keys = {};
            bool flat = false;
        } controls[] = {
            {"button", new QPushButton("Cancel")},
            {"accent-filled flow button", continueButton},
            {"editor's save button", editor->findChild<QWidget*>("save-button")},
            {"editor's title field", editor->findChild<QWidget*>("prompt-title-field")},
            {"line edit", new QLineEdit},
            {"combo box", new QComboBox},
            {"spin box", new QSpinBox},
            {"check box", new QCheckBox("Check")},
            {"segmented picker", new SegmentedPicker({"Light", "Dark"}, 120, [](int) {})},
            {"shortcut field", new ShortcutFieldView({settings.keyCapture, settings.env.loop, settings.matchingPause},
                                                     [](const std::optional<KeyboardShortcut>&) {})},
            {"onboarding preset chosen with Space, restyled", in(welcome, "shortcut-preset-1"), {Qt::Key_Space}},
            {"onboarding preset chosen with Return, restyled", in(welcome, "shortcut-preset-2"), {Qt::Key_Return}},
            {"combo box, item chosen from its list", chosenFrom, {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return}},
            {"quick slot's prompt chooser, menu closed",
             in(quickSlots, "quick-slot-menu-button-1"),
             {Qt::Key_Space, Qt::Key_Escape},
             true},
            {"quick slot's prompt chooser, prompt chosen",
             in(quickSlots, "quick-slot-menu-button-2"),
             {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return},
             true},
        };
        for (const auto& each : controls) {
            ASSERT_NE(each.control, nullptr) << each.what;
            // Controls made here have no parent and go in one column, aligned left so their left
            // edge is where it is measured. Controls found inside a view are already parented and
            // come in with that view.
            if (!each.control->parentWidget()) column->addWidget(each.control, 0, Qt::AlignLeft);
        }
        // The editor, welcome page and quick slots tab are added whole, so their own controls are
        // shown in place.
        for (QWidget* view : std::initializer_list<QWidget*>{editor, welcome, quickSlots}) column->addWidget(view);
        // Read-only fields draw no text cursor over their colour.
        for (QLineEdit* field : window.findChildren<QLineEdit*>()) field->setReadOnly(true);
        window.show();
        // The window must be active for focus and key events to reach the controls.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        for (const auto& each : controls) {
            SCOPED_TRACE(each.what);
            // A shortcut focus reason is one of the keyboard reasons, so the control draws its
            // ring as after a key press.
            each.control->setFocus(Qt::ShortcutFocusReason);
            for (const Qt::Key key : each.keys) {
                // An open menu or list takes the keys, at its own focus widget if it has one.
                QWidget* menu = QApplication::activePopupWidget();
                // Keys go to the open popup's focus widget, or to the popup itself, while one is
                // open; otherwise they go to the control.
                QWidget* inMenu = menu && menu->focusWidget() ? menu->focusWidget() : menu;
                QTest::keyClick(inMenu ? inMenu : each.control, key);
            }
            // The keys must leave the focus on the control with every menu closed, or the pixels
            // read would belong to something else.
            ASSERT_EQ(QApplication::focusWidget(), each.control);
            const QImage byKeyboard = window.grab().toImage();
            const QColor ring = besideLeftEdge(byKeyboard, *each.control, 1);
            const QColor surroundings = besideLeftEdge(byKeyboard, *each.control, 5);
            EXPECT_GE(contrast(ring, surroundings), 3)
                << ring.name().toStdString() << " around " << surroundings.name().toStdString();
            // Flat controls have no face of their own, so only the ring against the surroundings
            // is checked for them.
            if (!each.flat) {
                EXPECT_GE(weakestContrastInside(byKeyboard, *each.control, ring), 3) << ring.name().toStdString();
            }

            // Clearing the focus first makes the mouse focus a fresh change. After it, the ring
            // column must match the surroundings exactly.
            each.control->clearFocus();
            each.control->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(besideLeftEdge(window.grab().toImage(), *each.control, 1), surroundings)
                << "no ring after a click";
        }

        // The Tab key itself rings the control it moves to.
        QWidget* first = controls[0].control;
        first->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // Tab must move the focus to another widget, or there would be no new ring to check.
        ASSERT_TRUE(next && next != first);
        const QImage byTab = window.grab().toImage();
        EXPECT_GE(contrast(besideLeftEdge(byTab, *next, 1), besideLeftEdge(byTab, *next, 5)), 3) << "after Tab";
    });
}

// The control the ring goes around when `focus` has the keyboard: the line edit of a spin
// box or an editable combo box stands for the whole control.
QWidget* ringedControl(QWidget* focus) {
    // When the focus is inside a spin box or a combo box, the ring is looked for around the parent
    // control.
    QWidget* parent = focus->parentWidget();
    return qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ? parent : focus;
}

// Whether `point` of the control lies within every widget that holds it, up to its window.
bool inSight(const QWidget& control, QPoint point) {
    // Walks up from the control to its window, mapping the point into each widget on the way. A
    // point clipped by any of them is not in sight.
    for (const QWidget* each = &control; each; each = each->isWindow() ? nullptr : each->parentWidget()) {
        if (!each->rect().contains(control.mapTo(each, point))) return false;
    }
    return true;
}

// The control in sight in the window's image, with a ring that stands out around it.
testing::AssertionResult inSightAndRinged(const QImage& window, const QWidget& control) {
    const QPoint middleLeft(0, control.height() / 2);
    // Room for the ring, and for what surrounds it five pixels out.
    if (!inSight(control, middleLeft) || control.mapTo(control.window(), middleLeft).x() < 5) {
        return testing::AssertionFailure() << "out of sight";
    }
    const QColor ringColor = besideLeftEdge(window, control, 1);
    const QColor surroundings = besideLeftEdge(window, control, 5);
    // A ratio of 3 or more between the ring column and the column 5 pixels out counts as a ring.
    if (contrast(ringColor, surroundings) >= 3) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no ring: " << ringColor.name().toStdString() << " around "
                                       << surroundings.name().toStdString();
}

// Tab, and Shift+Tab, go round each settings tab from the tab's button and on to the first
// stop again, in each appearance: each stop is a control in sight, ringed.
TEST_F(ContrastTest, EveryTabStopOfTheSettingsWindowIsInSightAndRinged) {
    inEachAppearance([](bool) {
        for (const SettingsTabInfo& info : kSettingsTabs) {
            SCOPED_TRACE(info.identifier);
            SettingsUiTestbed bed;
            QWidget window;
            auto* view = new SettingsView(bed.environment(), &window);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(view);
            // The tab is selected, and queued work is run, before showing, so the window opens on
            // the filled tab.
            view->selectTab(info.tab);
            bed.env.loop.runUntilIdle();
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The tab's button is found by its identifier as object name; every round of keys
            // starts from it.
            QWidget* tabButton = view->findChild<QWidget*>(info.identifier);
            ASSERT_NE(tabButton, nullptr);

            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
                // The mouse focus reason keeps the starting button itself from being ringed.
                tabButton->setFocus(Qt::MouseFocusReason);
                QWidget* first = nullptr;
                // Bounds the walk, so a focus chain that never comes back to its first stop fails
                // instead of looping.
                constexpr int kMostStops = 60;
                for (int step = 0; step < kMostStops; ++step) {
                    // Each step sends the key to whatever holds the focus now, so the walk follows
                    // the real focus chain.
                    QTest::keyClick(QApplication::focusWidget(), key);
                    QWidget* stop = ringedControl(QApplication::focusWidget());
                    SCOPED_TRACE(stop->metaObject()->className() + (" " + stop->objectName()).toStdString());
                    EXPECT_TRUE(inSightAndRinged(window.grab().toImage(), *stop));
                    // The walk ends when the focus is back at the first stop; every stop, the
                    // first one again included, has been checked for sight and ring by then.
                    if (stop == first) break;
                    if (!first) first = stop;
                }
                // Checks that the walk came back round within the bound rather than running out of
                // steps.
                EXPECT_EQ(ringedControl(QApplication::focusWidget()), first) << "round to the first stop";
            }
        }
    });
}

}  // namespace
}  // namespace quorvel
