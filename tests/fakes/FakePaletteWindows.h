#pragma once

#include <memory>
#include <string>
#include <vector>

#include "palette/PaletteGeometry.h"
#include "platform/PaletteWindows.h"

namespace quorvel {

// A palette panel that records what it was asked to do and applies it at once;
// the test plays the user: focus changes and drags.
class FakePalettePanel final : public PalettePanel {
public:
    FakePalettePanel(Size size, std::shared_ptr<int> destroyedCount)
        : size_(size), destroyedCount_(std::move(destroyedCount)) {}
    ~FakePalettePanel() override { ++*destroyedCount_; }

    Size size() const override { return size_; }
    Point position() const override { return position_; }
    void moveTo(Point topLeft) override { position_ = topLeft; }
    void orderFront() override {
        visible_ = true;
        key_ = true;
        ++orderFrontCount;
    }
    void orderOut() override {
        visible_ = false;
        key_ = false;
    }
    bool isVisible() const override { return visible_; }
    bool isKey() const override { return key_; }
    double alpha() const override { return alpha_; }
    void animateTo(double alpha, double scale, Milliseconds duration, Easing) override {
        alpha_ = alpha;
        scale_ = scale;
        animations.push_back(duration);
    }

    double scale() const { return scale_; }
    // The user clicks into another window.
    void loseFocus() {
        key_ = false;
        resignedKey.emit();
    }
    void dragTo(Point topLeft) {
        position_ = topLeft;
        moved.emit(topLeft);
    }

    int orderFrontCount = 0;
    std::vector<Milliseconds> animations;  // the duration of each animateTo call

private:
    Size size_;
    std::shared_ptr<int> destroyedCount_;
    Point position_;
    bool visible_ = false;
    bool key_ = false;
    double alpha_ = 0;
    double scale_ = 1;
};

// One 1920 by 1080 screen with a 40-pixel panel at the top unless the test says
// otherwise; keeps every panel it built so tests can look at earlier ones.
class FakePaletteWindows final : public PaletteWindows {
public:
    std::unique_ptr<PalettePanel> createPanel(PaletteViewModel& view, const PanelStyle& style) override {
        auto panel = std::make_unique<FakePalettePanel>(paletteSize(style.fontSize), destroyedCount_);
        panels.push_back(panel.get());
        views.push_back(&view);
        styles.push_back(style);
        return panel;
    }
    std::vector<Screen> screens() const override { return screenList; }
    Point pointerPosition() const override { return pointer; }
    bool isCompositing() const override { return compositing; }

    // The newest panel; the earlier ones may be destroyed.
    FakePalettePanel& panel() const { return *panels.back(); }
    int destroyedPanels() const { return *destroyedCount_; }

    std::vector<Screen> screenList{Screen{{0, 0, 1920, 1080}, {0, 40, 1920, 1040}}};
    Point pointer{100, 100};
    bool compositing = true;
    std::vector<FakePalettePanel*> panels;
    std::vector<PaletteViewModel*> views;
    std::vector<PanelStyle> styles;

private:
    // Shared with the panels, which may outlive this object.
    std::shared_ptr<int> destroyedCount_ = std::make_shared<int>(0);
};

}  // namespace quorvel
