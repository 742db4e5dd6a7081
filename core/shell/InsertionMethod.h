#pragma once

#include <string_view>

namespace quorvel {

// Where an insertion was started, which decides its target application.
enum class InsertionMethod {
    palette,  // palette and status menu: the remembered application while it is valid
    direct,   // quick-slot shortcuts: the application in front, which is then remembered
};

// "palette" or "direct".
constexpr std::string_view rawValue(InsertionMethod method) {
    return method == InsertionMethod::palette ? "palette" : "direct";
}

constexpr std::string_view performanceTimerName(InsertionMethod method) {
    return method == InsertionMethod::palette ? "text_insertion" : "direct_text_insertion";
}

}  // namespace quorvel
