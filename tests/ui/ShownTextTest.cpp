// The texts the program shows render with the fonts every Debian desktop has (DejaVu, no
// emoji font) and say what holds on Linux.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>

#include "settings/DebugSettingsTab.h"
#include "settings/SettingsUiTestbed.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

class ShownTextTest : public testing::Test, protected SettingsUiTestbed {
protected:
    // The texts of every label and button under `root`.
    static QStringList widgetTexts(const QWidget& root) {
        QStringList texts;
        for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
        for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) texts << button->text();
        return texts;
    }

    // The informative text of the alert that the Debug tab's button `name` shows.
    QString alertText(DebugSettingsTab& tab, const char* name) {
        auto* button = tab.findChild<QPushButton*>(name);
        if (!button) throw std::logic_error(std::string("no ") + name);
        alerts.answer = 1;
        button->click();
        return QString::fromStdString(alerts.shown.back().informativeText);
    }

    // Everything the Debug tab shows, its status alerts included.
    QStringList debugTexts() {
        DebugSettingsTab tab(environment());
        QStringList texts = widgetTexts(tab);
        for (const bool granted : {true, false}) {
            PermissionManager::shared().hasAccessibilityPermission.set(granted);
            texts << alertText(tab, "permission-status-button");
        }
        texts << alertText(tab, "shortcut-status-button");
        return texts;
    }
};

TEST_F(ShownTextTest, EverySymbolIsInTheDefaultFont) {
    const QRawFont dejaVu = QRawFont::fromFont(QFont("DejaVu Sans"));
    if (dejaVu.familyName() != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
    for (const QString& text : debugTexts()) {
        for (const char32_t character : text.toUcs4()) {
            EXPECT_TRUE(QChar::isSpace(character) || dejaVu.supportsCharacter(character))
                << "U+" << QString::number(character, 16).toUpper().toStdString() << " in \"" << text.toStdString()
                << "\"";
        }
    }
}

TEST_F(ShownTextTest, TheDebugTabNamesNothingOfMacOs) {
    for (const QString& text : debugTexts()) {
        for (const char* macOnly : {"Console", "Accessibility permissions are granted", "\u2318"}) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(macOnly))) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace quorvel
