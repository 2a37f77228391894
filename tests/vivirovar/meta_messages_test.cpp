// Metadata errors are looked up in the core message domain, and message
// patterns are translated before the name is filled in.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/history_op.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta_fixtures.h"

namespace {

using namespace vov::image;

// Records each lookup as "domain|key" and returns the key prefixed with "<<". The expected texts
// can then show that the pattern itself was translated and that the name was filled in afterwards,
// when the doubled quotes become single ones.
class Recorder : public vov::intl::_gettext_provider {
public:
    explicit Recorder(std::vector<std::string>* keys) : keys_(keys) {}
    std::string translate(const char* domain, const char* key) override {
        keys_->push_back(std::string(domain) + "|" + key);
        return std::string("<<") + key;
    }

private:
    std::vector<std::string>* keys_;
};

// Installs a Recorder for the scope's lifetime and removes the provider on destruction, so later
// tests run without it.
struct ProviderScope {
    explicit ProviderScope(std::vector<std::string>* keys) {
        vov::intl::_gettext::set_provider(new Recorder(keys));
    }
    ~ProviderScope() { vov::intl::_gettext::remove_provider(); }
};

// Returns the message of a runtime error thrown by the call, or an empty string if nothing is
// thrown.
std::string what_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "";
}

TEST(MetaMessages, TranslatedInTheCoreDomain) {
    std::vector<std::string> keys;
    ProviderScope scope(&keys);
    const vov::testing::_test_meta meta(1, 1);

    struct Case {
        std::function<void()> call;
        const char* key;
        const char* what;
    };
    // A null key means that no translation lookup may happen for that case.
    const Case cases[] = {
        {[&] { meta.get_tag("gamma"); }, "vov_core|Non-existent meta tag ''{0}'' requested",
         "<<Non-existent meta tag 'gamma' requested"},
        {[&] { meta.get_format("EXIF"); }, "vov_core|Metadata format ''{0}'' not found",
         "<<Metadata format 'EXIF' not found"},
        {[&] { _meta_tag_read_float::get(meta.get_tag("width")); },
         "vov_core|Meta tag is not float", "<<Meta tag is not float"},
        // The locator's and the history reader's texts are not translated.
        {[] { _meta_collection::_node("tag", "<tag>"); }, nullptr, "Can't find node"},
        {[] { scan_string("abc", "x"); }, nullptr, "Can't find substring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared before each case so that only that case's lookups are compared.
        keys.clear();
        EXPECT_EQ(what_of(c.call), c.what);
        // A translated case must produce exactly one lookup, in the vov_core domain.
        EXPECT_EQ(keys, c.key ? std::vector<std::string>{c.key} : std::vector<std::string>{});
    }
}

}  // namespace
