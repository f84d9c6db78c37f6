#pragma once

#include <cstdint>

// One keyboard event in the macOS data model: virtual key code and
// CGEventFlags bits (device-dependent bits included), whatever the platform.
struct KeyEvent {
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
};

// CGEventFlags bits the desktop code names.
namespace KeyFlags {
inline constexpr std::uint64_t alphaShift = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t secondaryFn = 0x800000;

// Device-dependent bits: which of the left/right keys is held.
inline constexpr std::uint64_t deviceLeftControl = 0x1;
inline constexpr std::uint64_t deviceLeftShift = 0x2;
inline constexpr std::uint64_t deviceRightShift = 0x4;
inline constexpr std::uint64_t deviceLeftCommand = 0x8;
inline constexpr std::uint64_t deviceRightCommand = 0x10;
inline constexpr std::uint64_t deviceLeftOption = 0x20;
inline constexpr std::uint64_t deviceRightOption = 0x40;
inline constexpr std::uint64_t deviceRightControl = 0x2000;
} // namespace KeyFlags
