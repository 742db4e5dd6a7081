// The paste target of the end-to-end tests: one plain-text editor window.
//
//   target_editor <state directory> [<paste delay in ms>]
//
// With a paste delay it reads the clipboard that long after Ctrl+V, as a slow
// application does.
//
// It reports what it sees through files in the state directory, each replaced
// atomically so that a reader never sees half a file:
//   window  the X11 id of its window, in decimal, once the window is shown
//   text    the editor's whole text, UTF-8, after every change
//   keys    one line per key press or release the editor received:
//           "press|release key=<Qt key, hex> modifiers=<Qt modifiers, hex> scancode=<X11 keycode> repeat=<0|1>"
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: target_editor <state directory> [<paste delay in ms>]\n");
        return 2;
    }
    const QString stateDirectory = QFile::decodeName(argv[1]);

    QPlainTextEdit editor;
    editor.setWindowTitle("Quorvel test target");
    editor.resize(640, 400);
    SlowPaste slowPaste(editor, argc == 3 ? std::atoi(argv[2]) : 0);
    if (argc == 3) editor.installEventFilter(&slowPaste);
    // Installed last, so it sees every key first, the held back Ctrl+V too.
    KeyRecorder recorder(stateDirectory + "/keys");
    editor.installEventFilter(&recorder);
    writeAtomically(stateDirectory + "/text", {});
    QObject::connect(&editor, &QPlainTextEdit::textChanged,
                     [&] { writeAtomically(stateDirectory + "/text", editor.toPlainText().toUtf8()); });

    editor.show();
    editor.raise();
    editor.activateWindow();
    QTimer::singleShot(0, [&] { writeAtomically(stateDirectory + "/window", QByteArray::number(editor.winId())); });
    return QApplication::exec();
}
