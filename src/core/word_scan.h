#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

namespace tabrino {

// Flags the bytes of an eight-byte word that equal `c`: the high bit of each
// such byte. Only the lowest flag is sure to be a match (the borrow may flag
// bytes above it falsely), which is all a search for the first one needs. The
// word is taken as loaded on a little-endian machine, lowest byte first.
inline std::uint64_t first_byte_flags(std::uint64_t word, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighs;
}

// The byte offset of the lowest flag; flags must not be 0.
inline unsigned first_flagged_byte(std::uint64_t flags) {
    assert(flags != 0);
    return static_cast<unsigned>(std::countr_zero(flags)) / 8;
}

} // namespace tabrino
