/*
 * Checks the base64 encoder and decoder against fixed pairs, against round trips of seeded random
 * data of every length up to 1000, against the exact error texts for malformed input, through a
 * gettext provider, and against the system base64 command. Errors are caught as _brxerror_runtime
 * and flattened by decode_error into "what @ where", so each expectation pins both the message and
 * its location text, with why() expected to be empty.
 */
#include "vivirovar/utils/base64.h"

#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/temp_folder.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/zorerror.h"

namespace {

namespace base64 = vov::utils::base64;
using vov::_brxerror_runtime;

// The same seed always gives the same bytes, so a failing length can be reproduced. Only the low 8
// bits of each 32-bit draw are kept.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// A decode that succeeds returns "no error", so a case that should fail but does not shows up as a
// text mismatch. Any exception other than _brxerror_runtime escapes and fails the test.
std::string decode_error(const std::string& text) {
    try {
        base64::decode(text);
    } catch (const _brxerror_runtime& e) {
        EXPECT_STREQ(e.why(), "");
        return std::string(e.what()) + " @ " + e.where();
    }
    return "no error";
}

TEST(Base64, KnownEncodings) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0", 1), "AA=="},
        {"\xFB\xFF\xBF", "+/+/"},
        {"\xFF\xFF\xFF\xFF", "/////w=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64::encode(c.bytes), c.text);
        EXPECT_EQ(base64::decode(c.text), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryLengthUpTo1000) {
    for (std::size_t n = 0; n <= 1000; ++n) {
        const std::string data = random_bytes(n, static_cast<unsigned>(n));
        const std::string text = base64::encode(data);
        // Four characters for each started group of three bytes: n = 4 gives (4 + 2) / 3 * 4 = 8.
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        // This counts the trailing '=' signs. For n = 4 the text ends in "==", which matches (3 -
        // 4 % 3) % 3 = 2. For an empty text, find_last_not_of returns npos, and 0 - npos - 1 wraps
        // to 0.
        const std::size_t pads = text.size() - text.find_last_not_of('=') - 1;
        ASSERT_EQ(pads, n == 0 ? 0 : (3 - n % 3) % 3) << n;
        ASSERT_EQ(base64::decode(text), data) << n;
    }
}

TEST(Base64, DecodingRefusesMalformedText) {
    // Length is checked before the alphabet. "Zm9v Zm9v" has nine characters, which is not a
    // multiple of four, so it gets the length error despite its blank. "Zm 9" has four characters,
    // so it reaches the alphabet check.
    const std::string length = "Inconsistent base64 stream length @ zuzivu/vivirovar/utils/base64, 113";
    const std::string bad = "Bad char in base64 alphabet @ zuzivu/vivirovar/utils/base64, 133";
    const std::string padding =
        "Inconsistent padding in base64 stream @ zuzivu/vivirovar/utils/base64, 178";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"three characters", "Zm9", length},
        {"five characters", "Zm9vY", length},
        {"blank", "Zm9v Zm9v", length},
        {"blank in a group", "Zm 9", bad},
        {"line break", "Zm9v\nZm8", bad},
        {"minus sign (URL alphabet)", "Zm-v", bad},
        {"high byte", "Zm9\xC3", bad},
        {"NUL", std::string("Zm9\0", 4), bad},
        {"letter after = in third position", "Zm=v", padding},
        {"two padded groups", "Zg==Zg==", padding},
        {"padding before the last group", "Zm8=Zm9v", padding},
        {"full group beginning with =", "=m9v", padding},
        {"= in second position", "Z=9v", padding},
        {"= in first position of a padded last group", "=g==", padding},
        {"= in second position of a padded last group", "Z===", padding},
        {"only padding", "====", padding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_error(c.text), c.expected);
    }
}

// The bits of a last character that fall below the kept bytes need not be zero. 'h' differs from
// 'g' only in the four dropped bits, so "Zh==" still gives "f".
TEST(Base64, UnusedLowBitsBeforePaddingAreIgnored) {
    EXPECT_EQ(base64::decode("Zh=="), "f");
    EXPECT_EQ(base64::decode("Zm9="), "fo");
}

// Prefixes every message, so a test can see that a text went through it.
class MarkingProvider : public vov::intl::_gettext_provider {
public:
    // Joining the domain to the key makes the result show which domain the lookup was made in.
    std::string translate(const char* domain, const char* key) override {
        return std::string(domain) + ":" + key;
    }
};

TEST(Base64, DecoderMessagesAreTranslatedInTheCoreDomain) {
    // The provider is set just around the decode and removed before the check, so a failing
    // expectation does not leave it in place for later tests.
    vov::intl::_gettext::set_provider(new MarkingProvider);
    const std::string got = decode_error("Zm9");
    vov::intl::_gettext::remove_provider();
    // Only the what text gains the domain prefix; the where text after " @ " is unchanged.
    EXPECT_EQ(got, "vov_core:Inconsistent base64 stream length @ zuzivu/vivirovar/utils/base64, 113");
}

// coreutils base64 as the reference.
std::string run_base64(const std::string& args, const std::string& input) {
    // The input goes through a temporary file whose path is quoted for the shell. An empty folder
    // path fails the test and returns an empty string without writing anything.
    const vov_test::TempFolder folder;
    EXPECT_FALSE(folder.path().empty());
    if (folder.path().empty()) return {};
    const std::string path = folder.path() + "/input";
    // The temporary stream is flushed and closed at the end of this statement, before the command
    // reads the file.
    std::ofstream(path, std::ios::binary) << input;
    const std::string command = "base64 " + args + " " + vov_test::quoted(path);
    const auto result = vov_test::run_command(command);
    EXPECT_EQ(result.status, 0) << "cannot run or failed: " << command;
    return result.out;
}

TEST(Base64, AgreesWithCoreutils) {
    // 57 bytes encode to 76 characters, the tool's default line width, and 4097 bytes go well past
    // it.
    const std::string inputs[] = {
        "", "f", "fo", "foo", "foob", std::string("\0\0\0\0\0", 5), random_bytes(1, 1),
        random_bytes(2, 2), random_bytes(3, 3), random_bytes(57, 4), random_bytes(1000, 5),
        random_bytes(4097, 6),
    };
    for (const auto& data : inputs) {
        SCOPED_TRACE(data.size());
        // "-w 0" turns off wrapping, so even long inputs come back as one line comparable with
        // encode's output. The second check has the tool decode encode's text.
        const std::string reference = run_base64("-w 0", data);
        EXPECT_EQ(base64::encode(data), reference);
        EXPECT_EQ(run_base64("-d", base64::encode(data)), data);
    }
}

}  // namespace
