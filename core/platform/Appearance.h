#pragma once

namespace quorvel {

// The application-wide look: light, dark, or whatever the desktop uses. Main thread only.
class Appearance {
public:
    enum class Style { light, dark, system };

    virtual ~Appearance() = default;
    virtual void setStyle(Style style) = 0;
};

}  // namespace quorvel
