#pragma once

// Builds the summary a control record gives in WindowState::appearance(): feed it every field
// that shows on the panel. Two records that look alike give the same value; a change of any
// field fed gives another one (64-bit FNV-1a).

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace device {

class AppearanceHash {
public:
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T> AppearanceHash& add(T value) {
        auto v = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            mix(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    AppearanceHash& add(std::u16string_view text) {
        add(text.size());
        for (char16_t c : text) {
            mix(static_cast<std::uint8_t>(c));
            mix(static_cast<std::uint8_t>(c >> 8));
        }
        return *this;
    }
    std::uint64_t value() const { return m_value; }

private:
    void mix(std::uint8_t byte) {
        m_value ^= byte;
        m_value *= 0x100000001B3ull;
    }

    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

} // namespace device
