// Test names for a table of cases, taken from each case's name field.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
