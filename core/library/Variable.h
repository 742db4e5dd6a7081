#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Json.h"
#include "library/JsonObjectReader.h"
#include "library/UnknownMembers.h"
#include "platform/UuidSource.h"

namespace quorvel {

// The kind of value a placeholder stands for. Stored by raw value.
enum class VariableType { text, date, time, selection, clipboard, choice };

inline constexpr VariableType kAllVariableTypes[] = {VariableType::text,      VariableType::date,
                                                     VariableType::time,      VariableType::selection,
                                                     VariableType::clipboard, VariableType::choice};

std::string_view rawValue(VariableType type);
// Exact match, with case.
std::optional<VariableType> variableTypeFromRawValue(std::string_view raw);

// One distinct placeholder name of a prompt. A value record: id, name and type are fixed
// at construction, the other fields may be changed on a copy.
class Variable {
public:
    // Stores the values unchanged (text repaired to valid UTF-8); logs one debug line.
    Variable(std::string id, std::string name, VariableType type, std::optional<std::string> defaultValue,
             std::optional<std::string> lastValue, std::optional<std::vector<std::string>> choices, bool rememberValue);

    // One variable per distinct placeholder name of `content`, in order of first
    // appearance; the built-in names ("date", "time", "selection", "clipboard",
    // "timestamp", in any case) give none. A name that one of `stored` has (the first
    // of them) keeps that variable's id, default value, last value and remember flag,
    // while its type and choices follow `content`; any other name gets a new id.
    static std::vector<Variable> extractVariables(std::string_view content, UuidSource& uuids,
                                                  const std::vector<Variable>& stored = {});

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    VariableType type() const { return type_; }

    std::optional<std::string> defaultValue;
    std::optional<std::string> lastValue;
    std::optional<std::vector<std::string>> choices;
    bool rememberValue;
    // Stored members this version does not model, written back with the rest.
    UnknownMembers unknownMembers;

    // The stored form, compact JSON text.
    std::string jsonText() const;
    // Strict: "id", "name", "type" and "rememberValue" required; keys it does not know are
    // kept in `unknownMembers` as `text`, the object as written, has them. On failure
    // `error` says where.
    static std::optional<Variable> fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                            std::string& error);

    bool operator==(const Variable& other) const;
    // Adds what equality compares, texts in their canonical form.
    void addToDigest(KeyedDigest& digest) const;
    std::size_t hashValue() const;

private:
    struct Decoded {};
    Variable(Decoded, std::string id, std::string name, VariableType type);

    std::string id_;
    std::string name_;
    VariableType type_;
};

// The type a placeholder name suggests: date, time, selection, clipboard or text.
VariableType inferredVariableType(std::string_view name);

}  // namespace quorvel

template <>
struct std::hash<quorvel::Variable> {
    std::size_t operator()(const quorvel::Variable& variable) const { return variable.hashValue(); }
};
