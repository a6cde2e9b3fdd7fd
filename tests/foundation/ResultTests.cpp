/*
 * Checks a type that holds either a value or a system error, built by plain conversion from one or
 * the other, as named does. Asking for the absent side must throw.
 */
#include "foundation/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

Result<std::string> named(bool fail) {
    if (fail) {
        return SystemError::fromErrno(ENOENT);
    }
    return std::string("value");
}

TEST(Result, HoldsAValueOrTheSystemError) {
    const Result<std::string> good = named(false);
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, "value");
    EXPECT_EQ(good->size(), 5u);

    const Result<std::string> bad = named(true);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, ENOENT);
    // The wording comes from the system's own message for the code, in English.
    EXPECT_EQ(bad.error().text, "No such file or directory");
    EXPECT_EQ(bad.error(), SystemError::fromErrno(ENOENT));
}

TEST(Result, ReachingForTheWrongSideIsAProgrammingError) {
    const Result<int> bad = SystemError::fromErrno(EIO);
    EXPECT_THROW(static_cast<void>(bad.value()), std::logic_error);
    const Result<int> good = 3;
    EXPECT_THROW(static_cast<void>(good.error()), std::logic_error);
    // With no value to hold, default construction means success.
    const Result<void> success;
    EXPECT_TRUE(success.ok());
    EXPECT_THROW(static_cast<void>(success.error()), std::logic_error);
    const Result<void> failure = SystemError::fromErrno(EACCES);
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.error().code, EACCES);
}

TEST(Result, MovesItsValueOut) {
    Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
    // Calling value() on an rvalue is what allows the pointer to move out, as a unique_ptr cannot
    // be copied.
    std::unique_ptr<int> taken = std::move(held).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
