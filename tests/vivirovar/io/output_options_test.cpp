// The output drivers' options, as their schemas publish them: a ranged
// option is checked by the very declaration the schema shows, so a value
// just past a published bound is refused with the published text and the
// bound itself is taken.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "support/error_text.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_config_params;

// The text of a number of the parameter's type.
std::wstring text_of(const _config_node::_param_desc& desc, double value) {
    _config_params params;
    if (desc.type == _config_node::vt_int)
        params.set_int("v", int(value));
    else
        params.set_float("v", float(value));
    return params.at("v");
}

// The nearest value of the parameter's type beyond the bound.
double beyond(const _config_node::_param_desc& desc, double bound, double direction) {
    if (desc.type == _config_node::vt_int) return bound + direction;
    return std::nextafter(float(bound), float(direction * INFINITY));
}

TEST(OutputOptions, RangedOptionsAreCheckedAsTheSchemaPublishesThem) {
    vov::io::init();
    const vov::image::_internal_image image(new vov::image::_internal_image_meta(2, 2, 0.5f));
    std::set<std::string> ranged;
    for (const auto* member : vov::io::g_ofactories.pool()->members()) {
        const auto* factory = dynamic_cast<const vov::io::_output_factory_itf*>(member);
        ASSERT_NE(factory, nullptr);
        const _config_node schema = member->get_schema();
        for (const auto& [key, desc] : schema.get_params()) {
            if (!desc.minimum && !desc.maximum) continue;
            SCOPED_TRACE(schema.name() + "." + key);
            ranged.insert(schema.name() + "." + key);
            EXPECT_FALSE(desc.refusal.empty());
            const auto set = [&](double value) {
                std::unique_ptr<vov::io::_output_file_itf> file(
                    factory->create_file(image.get_meta(), false));
                _config_params params;
                params.set_string(key, text_of(desc, value));
                return vov_test::what_of([&] { file->set_parameters(params); });
            };
            if (desc.minimum) {
                EXPECT_EQ(set(*desc.minimum), desc.minimum_excluded ? desc.refusal : "no error");
                EXPECT_EQ(set(beyond(desc, *desc.minimum, -1)), desc.refusal);
            }
            if (desc.maximum) {
                EXPECT_EQ(set(*desc.maximum), "no error");
                EXPECT_EQ(set(beyond(desc, *desc.maximum, +1)), desc.refusal);
            }
        }
    }
    // The drivers whose options have a range publish it.
    EXPECT_EQ(ranged.count("jpeg.quality"), 1u);
    EXPECT_EQ(ranged.count("vav.precision"), 1u);
}

}  // namespace
