#include "library/StoredLibrary.h"

#include <cmath>
#include <utility>

#include "library/JsonObjectReader.h"
#include "library/UuidText.h"

namespace quorvel {

namespace {

// No prompt that can be read is stored in fewer bytes: room for the prompts of a library
// is reserved from its size at once, since moving them as the list grows costs more than
// the room never used (pages never written are never given memory).
constexpr std::size_t kSmallestStoredPrompt = 400;

// Reads a library's text in one pass and hands over each element of its top-level array
// as soon as it has been read, built by the parser's plain tree builder: a parse callback
// would search each object's container at its end, quadratic in a wide prompt. An element
// nested beyond maxJsonNesting is never built: it is handed over as none.
class LibraryElementReader {
public:
    using String = Json::string_t;

    LibraryElementReader(std::function<void(const Json* element)> onElement, OverflowedNumbers* overflowed)
        : onElement_(std::move(onElement)), overflowed_(overflowed) {}

    bool topLevelIsArray() const { return topLevelIsArray_; }

    bool null() {
        return value([](Builder& builder) { return builder.null(); });
    }
    bool boolean(bool flag) {
        return value([flag](Builder& builder) { return builder.boolean(flag); });
    }
    bool number_integer(Json::number_integer_t number) {
        return value([number, infinity = overflow()](Builder& builder) {
            return infinity ? builder.number_float(*infinity, {}) : builder.number_integer(number);
        });
    }
    bool number_unsigned(Json::number_unsigned_t number) {
        return value([number, infinity = overflow()](Builder& builder) {
            return infinity ? builder.number_float(*infinity, {}) : builder.number_unsigned(number);
        });
    }
    bool number_float(Json::number_float_t number, const String& text) {
        return value([&, infinity = overflow()](Builder& builder) {
            return builder.number_float(infinity.value_or(number), text);
        });
    }
    bool string(String& text) {
        return value([&text](Builder& builder) { return builder.string(text); });
    }
    bool binary(Json::binary_t& data) {
        return value([&data](Builder& builder) { return builder.binary(data); });
    }
    bool key(String& name) { return !builder_ || builder_->key(name); }
    bool start_object(std::size_t size) {
        return open([size](Builder& builder) { return builder.start_object(size); });
    }
    bool start_array(std::size_t size) {
        if (depth_ == 0) topLevelIsArray_ = true;
        return open([size](Builder& builder) { return builder.start_array(size); });
    }
    bool end_object() {
        return close([](Builder& builder) { return builder.end_object(); });
    }
    bool end_array() {
        return close([](Builder& builder) { return builder.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    // The infinity that stands for the number met now, when it is beyond double range.
    std::optional<double> overflow() { return overflowed_ ? overflowed_->next() : std::nullopt; }

    // A value inside an element goes to its builder; a scalar element is read whole.
    template <typename Event>
    bool value(Event event) {
        if (builder_) return event(*builder_);
        if (depth_ == 1 && topLevelIsArray_) {
            Builder scalar(element_, false);
            event(scalar);
            handOver();
        }
        return true;
    }
    template <typename Event>
    bool open(Event event) {
        if (++depth_ > maxJsonNesting && builder_) {
            builder_.reset();
            elementTooDeep_ = true;
        }
        if (depth_ == 2 && topLevelIsArray_) builder_.emplace(element_, false);
        return !builder_ || event(*builder_);
    }
    template <typename Event>
    bool close(Event event) {
        if (builder_) event(*builder_);
        if (--depth_ == 1 && topLevelIsArray_) {
            builder_.reset();
            handOver();
        }
        return true;
    }
    void handOver() {
        onElement_(elementTooDeep_ ? nullptr : &element_);
        element_ = Json();
        elementTooDeep_ = false;
    }

    std::function<void(const Json*)> onElement_;
    OverflowedNumbers* overflowed_;
    std::optional<Builder> builder_;
    Json element_;
    int depth_ = 0;
    bool elementTooDeep_ = false;
    bool topLevelIsArray_ = false;
};

// The id a stored prompt that cannot be read names, if it names one.
std::optional<std::string> storedId(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string()) return std::nullopt;
    const std::string& text = id->get_ref<const std::string&>();
    return canonicalUuid(text).value_or(text);
}

DecodedLibrary unreadableLibrary(std::string problem) {
    DecodedLibrary decoded;
    decoded.problems.push_back(std::move(problem));
    decoded.unreadable = true;
    return decoded;
}

// What a decoding has handed on so far. A parse the parser refuses stops at the first
// thing it refuses, and repairing the text changes nothing before that: the prompts read
// before it are read again from the repaired text exactly as they were, so they are
// handed on once, from the first parse.
struct Decoding {
    DecodedLibrary decoded;
    std::size_t handedOn = 0;  // stored prompts handed on, read or not
    std::size_t read = 0;
    bool topLevelIsArray = false;
};

// Reads `text`, which the parser is given as `parsable` (see ParsableJson), into `decoding`;
// false when the parser refuses it.
bool decodeParsed(Decoding& decoding, std::string_view text, std::string_view parsable, OverflowedNumbers* overflowed,
                  const std::function<bool(const Prompt&)>& keep) {
    // Each prompt is decoded as soon as the parser has read it and then dropped, so a
    // large library never stands in memory as one JSON tree beside its prompts.
    DecodedLibrary& decoded = decoding.decoded;
    // Where each prompt is written, found when the first prompt with members to keep as written asks.
    std::optional<std::vector<std::string_view>> promptTexts;
    const auto promptText = [&promptTexts, text](std::size_t index) {
        if (!promptTexts) promptTexts = jsonElementTexts(text);
        return index < promptTexts->size() ? (*promptTexts)[index] : std::string_view();
    };
    std::size_t index = 0;
    LibraryElementReader reader(
        [&](const Json* element) {
            const std::size_t at = index++;
            if (at < decoding.handedOn) return;
            decoding.handedOn = at + 1;
            const std::string path = elementPath("", at);
            std::string error;
            if (element == nullptr) {
                decoded.problems.push_back(tooDeeplyNestedProblem() + " at " + path);
                decoded.unreadIds.emplace_back();
            } else if (auto prompt = Prompt::fromJson(
                           *element, [&promptText, at] { return promptText(at); }, path, error)) {
                ++decoding.read;
                if (!keep || keep(*prompt)) decoded.prompts.push_back(std::move(*prompt));
            } else {
                decoded.problems.push_back(std::move(error));
                decoded.unreadIds.push_back(storedId(*element));
            }
        },
        overflowed);
    if (!Json::sax_parse(parsable, &reader)) return false;
    decoding.topLevelIsArray = reader.topLevelIsArray();
    return true;
}

DecodedLibrary decoded(Decoding&& decoding) {
    if (!decoding.topLevelIsArray) return unreadableLibrary("expected an array of prompts at the top level");
    DecodedLibrary& decoded = decoding.decoded;
    decoded.unreadable = decoding.read == 0 && !decoded.problems.empty();
    return std::move(decoded);
}

}  // namespace

EncodedLibrary encodePrompts(const std::vector<Prompt>& prompts) {
    std::vector<const Prompt*> pointers;
    pointers.reserve(prompts.size());
    for (const Prompt& prompt : prompts) pointers.push_back(&prompt);
    return encodePrompts(pointers);
}

EncodedLibrary encodePrompts(const std::vector<const Prompt*>& prompts) {
    EncodedLibrary encoded;
    encoded.text = "[";
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        const Prompt& prompt = *prompts[index];
        const std::string where = "prompt " + std::to_string(index) + " (\"" + prompt.title + "\")";
        if (!canonicalUuid(prompt.id())) {
            encoded.leftOut.push_back(where + " has an id that is no UUID: \"" + prompt.id() + "\"");
        } else if (!std::isfinite(prompt.createdDate.secondsSinceReferenceDate) ||
                   !std::isfinite(prompt.lastUsedDate.secondsSinceReferenceDate)) {
            encoded.leftOut.push_back(where + " has a date that is not a finite number");
        } else {
            if (encoded.text.size() > 1) encoded.text += ',';
            encoded.text += prompt.jsonText();
        }
    }
    encoded.text += ']';
    return encoded;
}

DecodedLibrary decodePrompts(std::string_view text, const std::function<bool(const Prompt&)>& keep) {
    Decoding decoding;
    if (!keep) decoding.decoded.prompts.reserve(text.size() / kSmallestStoredPrompt);
    if (decodeParsed(decoding, text, text, nullptr, keep)) return decoded(std::move(decoding));
    // The parser refuses invalid UTF-8, lone surrogate escapes and numbers beyond double
    // range anywhere, so only text it refused needs looking at for them.
    bool repairedText = false;
    const std::string repaired = repairedJsonText(text, repairedText);
    auto parsable = withOverflowedNumbersZeroed(repaired);
    if (!repairedText && !parsable) return unreadableLibrary("not valid JSON");
    const bool parsed = parsable ? decodeParsed(decoding, repaired, parsable->text, &parsable->overflowed, keep)
                                 : decodeParsed(decoding, repaired, repaired, nullptr, keep);
    if (!parsed) return unreadableLibrary("not valid JSON");
    decoding.decoded.repairedUtf8 = repairedText;
    return decoded(std::move(decoding));
}

}  // namespace quorvel
