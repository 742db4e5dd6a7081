#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvel {

// Sets or unsets one environment variable for its lifetime, then restores what was there
// before, value or absence, so that a test leaves the process environment as it found it.
class ScopedEnvironmentVariable {
public:
    // `value` absent: the variable is unset meanwhile.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), previous_(read(name_)) {
        assign(value);
    }
    ~ScopedEnvironmentVariable() { assign(previous_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    static std::optional<std::string> read(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    void assign(const std::optional<std::string>& value) const {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace quorvel
