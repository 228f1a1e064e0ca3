// Bit-for-bit float comparison that shows the exact values when it fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

inline std::uint32_t bits(float value)
{
    std::uint32_t result = 0;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// Exact text of a float, so a failure shows the bits that differ.
inline std::string exact(float value)
{
    std::ostringstream out;
    out << std::setprecision(30) << value << " (0x" << std::hex << bits(value) << ")";
    return out.str();
}

inline void expectSameBits(const float* expected, const float* actual, int count)
{
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(bits(expected[i]), bits(actual[i]))
            << "element " << i << ": expected " << exact(expected[i]) << ", got " << exact(actual[i]);
    }
}
