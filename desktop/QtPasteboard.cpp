#include "QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <array>

#include "Utf8Text.h"
#include "X11ClipboardClient.h"

namespace quorvel {

namespace {

// Names Qt lists among the formats that are no content of their own: the X11
// selection protocol's own targets, and the image form Qt derives from the real
// image formats (which are kept byte for byte).
constexpr std::array<const char*, 5> kNotContent = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS",
                                                    "application/x-qt-image"};

bool isContentFormat(const QString& format) {
    for (const char* name : kNotContent) {
        if (format == QLatin1String(name)) return false;
    }
    return true;
}

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Marks the content we put on the clipboard. QClipboard::mimeData() asks the X server
// who owns the clipboard, while QClipboard::ownsClipboard() still says yes after
// another client cleared it.
const QString kOurContent = QStringLiteral("quorvel");

QMimeData* markedAsOurs(QMimeData* data) {
    data->setObjectName(kOurContent);
    return data;
}

bool holdsOurContent() {
    const QMimeData* data = clipboard().mimeData(QClipboard::Clipboard);
    return data && data->objectName() == kOurContent;
}

// Where another application fetches the clipboard from its owner, as on X11 and
// Wayland, the owner sees each fetch; elsewhere the content is copied when set.
bool fetchesAreObservable() { return onX11() || QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

struct QtPasteboard::FetchState {
    // Reads before the paste keys are no fetch by the target.
    bool counting = false;
    bool fetched = false;
    // Our own reads of the clipboard are not fetches by another application.
    int ownReads = 0;
};

// The text of setString(): Qt asks it for its bytes whenever someone reads the
// clipboard, in this process or, on request, for another application.
class QtPasteboard::ObservedText final : public QMimeData {
public:
    explicit ObservedText(std::shared_ptr<FetchState> state) : state_(std::move(state)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (state_->ownReads == 0 && state_->counting && mimeType != QLatin1String(kPasswordManagerHint)) {
            state_->fetched = true;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<FetchState> state_;
};

namespace {

class OwnRead {
public:
    explicit OwnRead(int& counter) : counter_(counter) { ++counter_; }
    ~OwnRead() { --counter_; }
    OwnRead(const OwnRead&) = delete;
    OwnRead& operator=(const OwnRead&) = delete;

private:
    int& counter_;
};

}  // namespace

QtPasteboard::QtPasteboard() : fetchState_(std::make_shared<FetchState>()) {
    connect(&clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) ++changeCount_;
    });
}

QtPasteboard::~QtPasteboard() {
    if (reader_.joinable()) reader_.join();
}

std::optional<std::string> QtPasteboard::string() const {
    const OwnRead read(fetchState_->ownReads);
    const QMimeData* data = clipboard().mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

bool QtPasteboard::setString(const std::string& text) {
    fetchState_ = std::make_shared<FetchState>();
    auto* data = markedAsOurs(new ObservedText(fetchState_));
    data->setText(wholeText(text));
    data->setData(QLatin1String(kPasswordManagerHint), QByteArrayLiteral("secret"));
    clipboard().setMimeData(data, QClipboard::Clipboard);
    ++changeCount_;
    const OwnRead read(fetchState_->ownReads);
    return clipboard().mimeData(QClipboard::Clipboard) == data;
}

void QtPasteboard::readSnapshot(SnapshotLimits limits, SnapshotDone done) {
    if (!onX11()) return answerLater(std::move(done), std::optional<ClipboardSnapshot>(localSnapshot()));
    readBeside(limits, ClipboardContents::everything, std::move(done));
}

void QtPasteboard::readString(SnapshotLimits limits, TextDone done) {
    if (!onX11()) return answerLater(std::move(done), TextRead{true, string()});
    readBeside(limits, ClipboardContents::text,
               [done = std::move(done)](const std::optional<ClipboardSnapshot>& snapshot) {
                   if (!snapshot) return done(TextRead{});
                   TextRead read{true, std::nullopt};
                   for (const ClipboardFormat& format : *snapshot) {
                       if (format.mimeType == kPlainTextType) read.text.emplace(format.data.begin(), format.data.end());
                   }
                   done(std::move(read));
               });
}

template <typename Result>
void QtPasteboard::answerLater(std::function<void(Result)> done, Result result) {
    QMetaObject::invokeMethod(
        this, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

void QtPasteboard::readBeside(SnapshotLimits limits, ClipboardContents contents, SnapshotDone done) {
    // The previous read has ended by its deadline, or is about to.
    if (reader_.joinable()) reader_.join();
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    reader_ = std::thread([this, deadline, bytes = limits.bytes, contents, done = std::move(done)] {
        std::optional<ClipboardSnapshot> snapshot = X11ClipboardClient(deadline, bytes).read(contents);
        QMetaObject::invokeMethod(
            this, [done, snapshot = std::move(snapshot)] { done(snapshot); }, Qt::QueuedConnection);
    });
}

ClipboardSnapshot QtPasteboard::localSnapshot() const {
    const OwnRead read(fetchState_->ownReads);
    ClipboardSnapshot snapshot;
    const QMimeData* data = clipboard().mimeData(QClipboard::Clipboard);
    if (!data) return snapshot;
    for (const QString& format : data->formats()) {
        if (!isContentFormat(format)) continue;
        const QByteArray bytes = data->data(format);
        snapshot.push_back(
            ClipboardFormat{format.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    return snapshot;
}

bool QtPasteboard::restore(const ClipboardSnapshot& snapshot) {
    ++changeCount_;
    if (snapshot.empty()) {
        clipboard().clear(QClipboard::Clipboard);
        return true;
    }
    auto* data = markedAsOurs(new QMimeData);
    for (const ClipboardFormat& format : snapshot) {
        data->setData(
            QString::fromStdString(format.mimeType),
            QByteArray(reinterpret_cast<const char*>(format.data.data()), static_cast<qsizetype>(format.data.size())));
    }
    clipboard().setMimeData(data, QClipboard::Clipboard);
    const OwnRead read(fetchState_->ownReads);
    return clipboard().mimeData(QClipboard::Clipboard) == data;
}

void QtPasteboard::countFetchesFromNow() { fetchState_->counting = true; }

bool QtPasteboard::wasFetched() const { return !fetchesAreObservable() || fetchState_->fetched; }

bool QtPasteboard::handOverToClipboardManager(std::chrono::milliseconds limit) {
    if (!onX11() || !holdsOurContent()) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const bool taken = X11ClipboardClient(deadline, 0).askManagerToSave([] { QCoreApplication::processEvents(); });
    // Qt makes the same request when it shuts down, and waits seconds for an answer,
    // unless it knows it no longer owns the clipboard: let it hear that the manager owns
    // it now, or give the clipboard up.
    while (taken && clipboard().ownsClipboard() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (holdsOurContent()) clipboard().clear(QClipboard::Clipboard);
    return taken;
}

}  // namespace quorvel
