#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/StatusItem.h"

namespace quorvel {

// A status item that keeps what it shows; the test clicks it and its menu items.
class FakeStatusItem final : public StatusItem {
public:
    explicit FakeStatusItem(bool& alive) : alive_(alive) { alive_ = true; }
    ~FakeStatusItem() override { alive_ = false; }

    void setLook(const StatusItemLook& look) override { this->look = look; }
    void setMenu(StatusMenu menu) override {
        this->menu = std::move(menu);
        ++menuCount;
    }

    // The titles of the menu's entries, separators as "-".
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& item : menu) result.push_back(item.kind == StatusMenuItem::Kind::separator ? "-" : item.title);
        return result;
    }
    // The entry with that title; fails the test when there is none.
    const StatusMenuItem& item(const std::string& title) const {
        for (const auto& each : menu) {
            if (each.title == title) return each;
        }
        throw std::out_of_range("no menu item " + title);
    }
    void choose(const std::string& title) const { item(title).action(); }

    StatusItemLook look;
    StatusMenu menu;
    int menuCount = 0;

private:
    bool& alive_;
};

// Builds fake status items; every symbol of `symbols` can be drawn.
class FakeStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> createStatusItem() override {
        auto item = std::make_unique<FakeStatusItem>(itemAlive);
        current = item.get();
        ++createdCount;
        return item;
    }
    bool hasSymbol(const std::string& name) const override { return symbols.contains(name); }

    // The item shown now; none once it was removed.
    FakeStatusItem* item() const { return itemAlive ? current : nullptr; }

    std::set<std::string> symbols{"text.quote", "command", "doc.text", "text.bubble",
                                  "rectangle.and.text.magnifyingglass"};
    int createdCount = 0;

private:
    FakeStatusItem* current = nullptr;
    bool itemAlive = false;
};

}  // namespace quorvel
