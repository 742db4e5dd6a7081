// The paste target of the end-to-end tests: plain-text editor windows, one by default.
//
//   target_editor <state directory> [<paste delay in ms> [<window count>]]
//
// With a paste delay above 0 it reads the clipboard that long after Ctrl+V, as a
// slow application does.
//
// It reports what it sees through files in the state directory, each replaced
// atomically so that a reader never sees half a file. The first window writes:
//   window  the X11 id of its window, in decimal, once the window is shown
//   text    the editor's whole text, UTF-8, after every change
//   keys    one line per key press or release the editor received:
//           "press|release key=<Qt key, hex> modifiers=<Qt modifiers, hex> scancode=<X11 keycode> repeat=<0|1>"
// Window n from the second on writes the same to window-n, text-n and keys-n.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void writeAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        std::fprintf(stderr, "target_editor: cannot write %s\n", qPrintable(path));
    }
}

// Appends every key event of the editor to the key log.
class KeyRecorder final : public QObject {
public:
    explicit KeyRecorder(QString path) : path_(std::move(path)) { writeAtomically(path_, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            log_ += QStringLiteral("%1 key=0x%2 modifiers=0x%3 scancode=%4 repeat=%5\n")
                        .arg(event->type() == QEvent::KeyPress ? "press" : "release")
                        .arg(key->key(), 0, 16)
                        .arg(key->modifiers().toInt(), 0, 16)
                        .arg(key->nativeScanCode())
                        .arg(key->isAutoRepeat() ? 1 : 0)
                        .toUtf8();
            writeAtomically(path_, log_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString path_;
    QByteArray log_;
};

// Holds Ctrl+V back and pastes a while later.
class SlowPaste final : public QObject {
public:
    SlowPaste(QPlainTextEdit& editor, int delayMilliseconds) : editor_(editor), delay_(delayMilliseconds) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            return QObject::eventFilter(watched, event);
        }
        QTimer::singleShot(delay_, &editor_, &QPlainTextEdit::paste);
        return true;
    }

private:
    QPlainTextEdit& editor_;
    int delay_;
};

// One editor window with its recorder, reporting to the files named with `suffix`.
class EditorWindow {
public:
    EditorWindow(const QString& stateDirectory, const QString& suffix, int number, int pasteDelay)
        : textPath_(stateDirectory + "/text" + suffix),
          windowPath_(stateDirectory + "/window" + suffix),
          slowPaste_(editor_, pasteDelay),
          recorder_(stateDirectory + "/keys" + suffix) {
        editor_.setWindowTitle(number == 1 ? QStringLiteral("Quorvel test target")
                                           : QStringLiteral("Quorvel test target %1").arg(number));
        editor_.resize(640, 400);
        if (pasteDelay > 0) editor_.installEventFilter(&slowPaste_);
        // Installed last, so it sees every key first, the held back Ctrl+V too.
        editor_.installEventFilter(&recorder_);
        writeAtomically(textPath_, {});
        QObject::connect(&editor_, &QPlainTextEdit::textChanged,
                         [this] { writeAtomically(textPath_, editor_.toPlainText().toUtf8()); });
    }

    void show() {
        editor_.show();
        editor_.raise();
        editor_.activateWindow();
        QTimer::singleShot(0, [this] { writeAtomically(windowPath_, QByteArray::number(editor_.winId())); });
    }

private:
    QString textPath_;
    QString windowPath_;
    QPlainTextEdit editor_;  // destroyed after its filters, before the paths its signals use
    SlowPaste slowPaste_;
    KeyRecorder recorder_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int windowCount = argc == 4 ? std::atoi(argv[3]) : 1;
    if (argc < 2 || argc > 4 || windowCount < 1) {
        std::fprintf(stderr, "usage: target_editor <state directory> [<paste delay in ms> [<window count>]]\n");
        return 2;
    }
    const QString stateDirectory = QFile::decodeName(argv[1]);
    const int pasteDelay = argc >= 3 ? std::atoi(argv[2]) : 0;

    std::vector<std::unique_ptr<EditorWindow>> windows;
    for (int number = 1; number <= windowCount; ++number) {
        const QString suffix = number == 1 ? QString() : QStringLiteral("-%1").arg(number);
        windows.push_back(std::make_unique<EditorWindow>(stateDirectory, suffix, number, pasteDelay));
        windows.back()->show();
    }
    return QApplication::exec();
}
