/*
 * Checks the translation front end through the static provider slot on _gettext and the per-domain
 * _dgettext object. With no provider installed, texts come back unchanged, and the wide forms
 * decode narrow UTF-8 input. With a provider installed, each call reaches it exactly once, and a
 * standard exception falls back to the message. The slot deletes a provider when it is replaced or
 * removed, but not when the same pointer is installed again.
 */
#include "vivirovar/intl/gettext.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/utils/charconv.h"

namespace {

using vov::intl::_dgettext;
using vov::intl::_gettext;
using vov::intl::_gettext_provider;

struct Call {
    std::string domain;
    std::string key;
};

// Records what it is asked and answers with a marked text, or throws.
class FakeProvider : public _gettext_provider {
public:
    enum class Mode { answer, throw_standard, throw_other };
    FakeProvider(std::vector<Call>* calls, Mode mode) : calls_(calls), mode_(mode) {}
    // The counter is static, shared by every instance and never reset, so tests compare it against
    // a baseline read first.
    ~FakeProvider() override { ++destroyed; }

    std::string translate(const char* domain, const char* key) override {
        calls_->push_back({domain, key});
        if (mode_ == Mode::throw_standard) throw std::runtime_error("catalogue broken");
        if (mode_ == Mode::throw_other) throw 42;
        // Wrapping the key in angle brackets lets a test tell a provider answer apart from a
        // message that was passed through unchanged.
        return std::string("<") + key + ">";
    }

    static inline int destroyed = 0;

private:
    std::vector<Call>* calls_;
    Mode mode_;
};

class Gettext : public testing::Test {
protected:
    // The installed FakeProvider holds a pointer to this fixture's calls vector, so it must be
    // removed before the fixture is destroyed, or a later test would write through a dangling
    // pointer.
    void TearDown() override { _gettext::remove_provider(); }
    std::vector<Call> calls;
};

TEST_F(Gettext, WithoutProviderMessagesPassUnchanged) {
    const _dgettext io("vov_io");
    EXPECT_EQ(io.tr("Can't read data"), "Can't read data");
    EXPECT_EQ(io.tr(std::string("Can't read data")), "Can't read data");
    EXPECT_EQ(io.wtr("Can't read data"), L"Can't read data");
    EXPECT_EQ(io.wtr(L"Can't read data"), L"Can't read data");
    EXPECT_EQ(io.trc("menu", "Open"), "Open");
    EXPECT_EQ(io.wtrc("menu", L"Open"), L"Open");
    // Narrow texts are UTF-8; the wide forms decode them.
    EXPECT_EQ(io.wtr("caf\xC3\xA9"), L"caf\u00e9");
    EXPECT_EQ(io.wtr(L"\U0001F600"), L"\U0001F600");
}

TEST_F(Gettext, ProviderReceivesDomainAndKey) {
    _gettext::set_provider(new FakeProvider(&calls, FakeProvider::Mode::answer));
    struct Case {
        const char* name;
        std::string (*call)();
        std::string result;
        std::string domain;
        std::string key;
    };
    const Case cases[] = {
        {"plain", [] { return _dgettext("vov_core").tr("msg"); }, "<msg>", "vov_core", "msg"},
        {"context", [] { return _dgettext("vov_core").trc("ctx", "msg"); }, "<ctx\x04msg>",
         "vov_core", "ctx\x04msg"},
        {"empty domain", [] { return _dgettext("").tr("msg"); }, "<msg>", "global", "msg"},
        {"null domain", [] { return _gettext::dtr(nullptr, "msg"); }, "<msg>", "global", "msg"},
        {"string forms", [] { return _gettext::dtrc(std::string("d"), std::string("c"), std::string("m")); },
         "<c\x04m>", "d", "c\x04m"},
        {"wide text travels as UTF-8",
         [] { return vov::utils::_charconv::wcs2utf8(_dgettext("vov_io").wtr(L"\u00e9")); }, "<\xC3\xA9>",
         "vov_io", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        EXPECT_EQ(c.call(), c.result);
        // Exactly one call shows the wrapper neither retries nor asks the provider twice per
        // translation.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].domain, c.domain);
        EXPECT_EQ(calls[0].key, c.key);
    }
}

TEST_F(Gettext, ProviderFailureFallsBackToTheMessage) {
    _gettext::set_provider(new FakeProvider(&calls, FakeProvider::Mode::throw_standard));
    const _dgettext core("vov_core");
    EXPECT_EQ(core.tr("msg"), "msg");
    EXPECT_EQ(core.trc("ctx", "msg"), "msg");
    EXPECT_EQ(core.wtrc("ctx", L"msg"), L"msg");
    // All three calls reached the provider before it threw, so the fallback happens after the
    // attempt, not instead of it.
    EXPECT_EQ(calls.size(), 3u);

    // Only standard exceptions are absorbed.
    _gettext::set_provider(new FakeProvider(&calls, FakeProvider::Mode::throw_other));
    EXPECT_THROW(core.tr("msg"), int);
}

TEST_F(Gettext, ProviderSlotOwnsItsProvider) {
    const int before = FakeProvider::destroyed;
    auto* first = new FakeProvider(&calls, FakeProvider::Mode::answer);
    _gettext::set_provider(first);
    // Installing the pointer already held must not delete it, or the slot would keep a dangling
    // provider; the destroyed count stays at the baseline.
    _gettext::set_provider(first);  // the same provider again stays installed
    EXPECT_EQ(FakeProvider::destroyed, before);
    EXPECT_EQ(_dgettext("d").tr("m"), "<m>");

    _gettext::set_provider(new FakeProvider(&calls, FakeProvider::Mode::answer));
    // Replacing the provider deletes the earlier one, and removing it deletes the second, which
    // gives before + 2.
    EXPECT_EQ(FakeProvider::destroyed, before + 1);
    _gettext::remove_provider();
    EXPECT_EQ(FakeProvider::destroyed, before + 2);
    EXPECT_EQ(_dgettext("d").tr("m"), "m");
}

}  // namespace
