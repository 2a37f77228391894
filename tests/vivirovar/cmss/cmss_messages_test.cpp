// Messages of colour management are looked up in the "vov_cmss" domain
// before they reach the error; the texts themselves stay as they are.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;

// Prefixes every message with its domain, so a test sees what went through
// the hook and in which domain.
class MarkingProvider : public vov::intl::_gettext_provider {
public:
    std::string translate(const char* domain, const char* key) override {
        return std::string(domain) + ":" + key;
    }
};

struct ProviderScope {
    ProviderScope() { vov::intl::_gettext::set_provider(new MarkingProvider); }
    ~ProviderScope() { vov::intl::_gettext::remove_provider(); }
};

std::string what_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "no error";
}

_1dcurve table_of(std::vector<float> values) {
    _1dcurve c;
    c.kind = _1dcurve::TABLE;
    c.table = std::move(values);
    return c;
}

struct Case {
    const char* name;
    std::function<void()> call;
    const char* what;
};

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    ProviderScope scope;
    EXPECT_EQ(what_of(c.call), c.what);
}

TEST(CmssMessages, ElementErrorsAreTranslated) {
    const Case cases[] = {
        {"one-entry curve table",
         [] { delete create_mdcurves({table_of({0.5f})}); }, "vov_cmss:Invalid 1d table"},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
