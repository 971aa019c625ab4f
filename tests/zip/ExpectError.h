#pragma once
// Checks that a call raises an exception of one class with one message.

#include <gtest/gtest.h>

template <typename Error, typename Call>
void expectError(Call&& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}
