#pragma once

namespace quorvel {

// Where users reach the people behind Quorvel: the Debug tab's feedback button and the
// onboarding's last page open it.
inline constexpr const char* kContactAddress = "https://github.com/quorvel";

}  // namespace quorvel
