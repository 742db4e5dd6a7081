// Return and Enter on the focused button, through the application's filter that the test
// main makes as the program does.
#include "ReturnOnFocusedButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace quorvel {
namespace {

// A button that draws itself, as the buttons of the settings window's tab bar do.
class DrawnButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
constexpr Key kReturnKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                               {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};

// One button in a shown window, with the keyboard focus; its clicks are counted.
struct FocusedButton {
    QWidget window;
    QAbstractButton* button;
    int clicks = 0;

    explicit FocusedButton(QAbstractButton* made) : button(made) {
        (new QVBoxLayout(&window))->addWidget(button);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
    }

    void press(const Key& key, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, QString(), autoRepeat);
        QApplication::sendEvent(button, &event);
    }
};

// Push, tool and drawn buttons are pressed, once while the key is held; a check box or
// radio button is ticked with Space, and Return stays its window's.
TEST(ReturnOnFocusedButtonTest, ReturnAndEnterPressTheFocusedButtonOnceWhileHeld) {
    const struct {
        const char* kind;
        std::function<QAbstractButton*()> make;
        int clicks;
    } kinds[] = {
        {"push button", [] { return new QPushButton("Save"); }, 1},
        {"tool button", [] { return new QToolButton; }, 1},
        {"checkable tool button",
         [] {
             auto* button = new QToolButton;
             button->setCheckable(true);
             return button;
         },
         1},
        {"drawn button", [] { return new DrawnButton; }, 1},
        {"check box", [] { return new QCheckBox("On"); }, 0},
        {"radio button", [] { return new QRadioButton("A"); }, 0},
    };
    for (const auto& kind : kinds) {
        for (const Key& key : kReturnKeys) {
            SCOPED_TRACE(std::string(kind.kind) + ", " + key.name);
            FocusedButton focused(kind.make());
            focused.press(key);
            EXPECT_EQ(focused.clicks, kind.clicks);
            focused.press(key, true);
            EXPECT_EQ(focused.clicks, kind.clicks) << "the held key presses no more";
        }
    }
}

}  // namespace
}  // namespace quorvel
