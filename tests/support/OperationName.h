// SPDX-License-Identifier: Apache-2.0
// Test names for swept operations: each operation of a sweep table is a test of its own, named after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zavtest {

/// A GoogleTest name (letters, digits and '_') for an operation's label as the sweeps print it: an argument
/// list starts with '_', words are joined in camel case and operator symbols spelt out, so that
/// "operator+=(const unsigned char*)" gives "operatorPlusAssign_ConstUnsignedCharPtr" and "Write(UTF-16)"
/// gives "Write_UTF16". Distinct labels give distinct names (GoogleTest refuses a name given twice).
std::string operationTestName(const std::string& label);

/// The name generator of INSTANTIATE_TEST_SUITE_P for a table of cases that each have a `name` label.
struct OperationName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return operationTestName(info.param.name);
    }
};

} // namespace zavtest
