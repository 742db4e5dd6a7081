#include "QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <array>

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

// Where another application fetches the clipboard from its owner, as on X11 and
// Wayland, the owner sees each fetch; elsewhere the content is copied when set.
bool fetchesAreObservable() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

struct QtPasteboard::FetchState {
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
        if (state_->ownReads == 0) state_->fetched = true;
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

QtPasteboard::~QtPasteboard() = default;

std::optional<std::string> QtPasteboard::string() const {
    const OwnRead read(fetchState_->ownReads);
    const QMimeData* data = clipboard().mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

bool QtPasteboard::setString(const std::string& text) {
    fetchState_ = std::make_shared<FetchState>();
    auto* data = new ObservedText(fetchState_);
    data->setText(QString::fromStdString(text));
    clipboard().setMimeData(data, QClipboard::Clipboard);
    ++changeCount_;
    const OwnRead read(fetchState_->ownReads);
    return clipboard().mimeData(QClipboard::Clipboard) == data;
}

ClipboardSnapshot QtPasteboard::snapshot() const {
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
    auto* data = new QMimeData;
    for (const ClipboardFormat& format : snapshot) {
        data->setData(
            QString::fromStdString(format.mimeType),
            QByteArray(reinterpret_cast<const char*>(format.data.data()), static_cast<qsizetype>(format.data.size())));
    }
    clipboard().setMimeData(data, QClipboard::Clipboard);
    const OwnRead read(fetchState_->ownReads);
    return clipboard().mimeData(QClipboard::Clipboard) == data;
}

bool QtPasteboard::wasFetchedSinceSet() const { return !fetchesAreObservable() || fetchState_->fetched; }

}  // namespace quorvel
