#include "shell/QtAppWindows.h"

#include <QVBoxLayout>

#include "X11Windows.h"

namespace quorvel {
namespace {

// A top-level window made from its parameters: titled and sized.
std::unique_ptr<QWidget> makeWindow(const WindowParameters& parameters, Qt::WindowFlags flags, const char* identifier) {
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->setObjectName(identifier);
    window->setWindowTitle(QString::fromStdString(parameters.title));
    const QSize size(qRound(parameters.size.width), qRound(parameters.size.height));
    if (parameters.resizable) {
        window->resize(size);
    } else {
        window->setFixedSize(size);
    }
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

// The program's handle on one window: closing hides it, dropping the handle deletes it
// once the event being handled (a click on its own Cancel button, say) is over.
class QtHostedWindow final : public HostedWindow {
public:
    explicit QtHostedWindow(std::unique_ptr<QWidget> window) : window_(window.release()) {}
    ~QtHostedWindow() override {
        if (!window_) return;
        window_->hide();
        window_->deleteLater();
    }

    void bringToFront() override { showAndActivateNow(*window_); }
    void close() override { window_->hide(); }
    bool isVisible() const override { return window_->isVisible(); }

    QWidget& widget() const { return *window_; }

private:
    QPointer<QWidget> window_;
};

class QtEditorPanel final : public EditorPanel {
public:
    QtEditorPanel(std::unique_ptr<QWidget> window, QtAppWindows::EditorContent& content)
        : window_(std::move(window)), content_(content) {}

    void bringToFront() override { window_.bringToFront(); }
    void close() override { window_.close(); }
    bool isVisible() const override { return window_.isVisible(); }

    void showEditor(PromptEditorRequest request) override {
        QtAppWindows::Editor editor = content_(std::move(request));
        if (editor_) {
            // Its Save or Cancel may be running: out of sight now, deleted after the event.
            editor_->hide();
            window_.widget().layout()->removeWidget(editor_);
            editor_->deleteLater();
        }
        editor_ = editor.widget.release();
        hasUnsavedChanges_ = std::move(editor.hasUnsavedChanges);
        window_.widget().layout()->addWidget(editor_);
        // Added to a shown window, the editor would show only on the next turn of the event
        // loop: sized to its empty layout meanwhile, the window would be unmapped and mapped
        // again, and the window manager would drop the activation asked for in between.
        editor_->show();
        // The editor knows the size it needs at this font size; the window takes it.
        window_.widget().adjustSize();
        if (!window_.isVisible()) placeCentred(window_.widget());
    }
    bool hasUnsavedChanges() const override { return editor_ && hasUnsavedChanges_ && hasUnsavedChanges_(); }

private:
    QtHostedWindow window_;
    QtAppWindows::EditorContent& content_;
    QPointer<QWidget> editor_;
    std::function<bool()> hasUnsavedChanges_;
};

}  // namespace

QtAppWindows::QtAppWindows(SettingsContent settingsContent, EditorContent editorContent)
    : settingsContent_(std::move(settingsContent)), editorContent_(std::move(editorContent)) {}

std::unique_ptr<HostedWindow> QtAppWindows::createSettingsWindow(const WindowParameters& parameters) {
    auto window = makeWindow(
        parameters, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint,
        "settings-window");
    window->layout()->addWidget(settingsContent_().release());
    placeCentred(*window);
    settingsWindow_ = window.get();
    return std::make_unique<QtHostedWindow>(std::move(window));
}

std::unique_ptr<EditorPanel> QtAppWindows::createEditorPanel(const WindowParameters& parameters) {
    Qt::WindowFlags flags = Qt::Tool;
    if (parameters.floating) flags |= Qt::WindowStaysOnTopHint;
    auto window = makeWindow(parameters, flags, "editor-panel");
    editorPanel_ = window.get();
    return std::make_unique<QtEditorPanel>(std::move(window), editorContent_);
}

}  // namespace quorvel
