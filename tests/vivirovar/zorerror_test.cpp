/*
 * Tests the _brxerror family. Each error holds a what, a why and a where text built from a source
 * name and a number, and its class decides which handlers catch it. brxcancel, brxtodo,
 * brxthrowif_impl and VOV_ASSERT_AT are checked for the texts they put into the errors they throw.
 */
#include "vivirovar/zorerror.h"

#include <gtest/gtest.h>

#include "zuzivu/throwif.h"

namespace {

using namespace vov;

// The where texts below expect this name followed by ", " and the number.
constexpr const char* kSource = "tests/zorerror";

TEST(Brxerror, TextsOfAnError) {
    // An empty why comes back as an empty string, not null. The number is written as given, minus
    // sign included.
    const _brxerror_runtime e("message", "", "zuzivu/vivirovar/x", -3);
    EXPECT_STREQ(e.what(), "message");
    ASSERT_NE(e.why(), nullptr);
    EXPECT_STREQ(e.why(), "");
    EXPECT_STREQ(e.where(), "zuzivu/vivirovar/x, -3");

    // A file name with braces or quotes is bound, not parsed as a pattern.
    const _brxerror_logic odd("m", "hint", "a{0}'b'", 7);
    EXPECT_STREQ(odd.where(), "a{0}'b', 7");
    EXPECT_STREQ(odd.why(), "hint");

    // A copy into the base class keeps both what and where.
    const _brxerror copy = odd;
    EXPECT_STREQ(copy.what(), "m");
    EXPECT_STREQ(copy.where(), "a{0}'b', 7");
}

// Returns whether a handler for Caught receives a Thrown. Any other exception gives false instead
// of escaping.
template <class Caught, class Thrown>
bool caught_as() {
    try {
        throw Thrown("w", "", "f", 1);
    } catch (const Caught&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(Brxerror, HandlersReceiveByClass) {
    // bad_argument is caught as a runtime error, as _brxerror and as std::exception. Logic,
    // cancelled and not_implemented errors are not caught as runtime errors.
    EXPECT_TRUE((caught_as<_brxerror_runtime, _brxerror_bad_argument>()));
    EXPECT_TRUE((caught_as<_brxerror, _brxerror_bad_argument>()));
    EXPECT_TRUE((caught_as<std::exception, _brxerror_bad_argument>()));
    EXPECT_FALSE((caught_as<_brxerror_runtime, _brxerror_logic>()));
    EXPECT_FALSE((caught_as<_brxerror_runtime, _brxerror_cancelled>()));
    EXPECT_FALSE((caught_as<_brxerror_runtime, _brxerror_not_implemented>()));
    EXPECT_FALSE((caught_as<_brxerror_bad_argument, _brxerror_runtime>()));
}

TEST(Brxerror, CancelAndTodo) {
    // The runtime handler comes first, so a cancellation that derived from it would land there.
    try {
        brxcancel();
    } catch (const _brxerror_runtime&) {
        ADD_FAILURE() << "a cancellation reached a runtime handler";
    } catch (const _brxerror_cancelled& e) {
        EXPECT_STREQ(e.what(), "Cancelled by user");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/zorerror, 132");
    }

    struct Case {
        const char* message;
        const char* what;
        const char* where;
    };
    // An empty message gets the default what text, while a given message is used as it is.
    const Case cases[] = {
        {"", "Not implemented yet, sorry. Please, contact author", "zuzivu/vivirovar/zorerror, 123"},
        {"No TIFF tiles", "No TIFF tiles", "zuzivu/vivirovar/zorerror, 116"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            brxtodo(c.message);
        } catch (const _brxerror_not_implemented& e) {
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), c.where);
        }
    }
}

TEST(Brxerror, ThrowHelperForms) {
    try {
        brxthrowif_impl<_brxerror_runtime>(kSource, 5, "Can't write", "Disk full?");
    } catch (const _brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't write");
        EXPECT_STREQ(e.why(), "Disk full?");
        EXPECT_STREQ(e.where(), "tests/zorerror, 5");
    }
    try {
        // A message alone leaves why empty. A formatted message has {0} replaced by its argument,
        // giving "x=3".
        brxthrowif_impl<_brxerror_bad_argument>(kSource, 6, std::string("bad"));
    } catch (const _brxerror_bad_argument& e) {
        EXPECT_STREQ(e.what(), "bad");
        EXPECT_STREQ(e.why(), "");
    }
    try {
        brxthrowif_impl<_brxerror_logic>(kSource, 8, utils::_mformat("x={0}") % 3);
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "x=3");
    }
}

int assert_positive(int value) {
    // The condition is quoted in what exactly as written, spaces and parentheses included.
    VOV_ASSERT_AT(77, ( value >= 0 ) && ( value < 10 ));
    return value;
}

TEST(Brxerror, AssertionsQuoteTheExpression) {
    EXPECT_EQ(assert_positive(3), 3);
    try {
        assert_positive(-1);
        ADD_FAILURE() << "no assertion";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '( value >= 0 ) && ( value < 10 )'");
        EXPECT_STREQ(e.why(), "");
        EXPECT_STREQ(e.where(), "tests/zorerror, 77");
    }
}

}  // namespace
