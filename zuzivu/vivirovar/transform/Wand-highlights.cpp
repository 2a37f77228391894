/*
 * Runs the wand-highlights tone mapping: run reads Bavg, checked against its positive-only rule
 * under this file's refusal site, and passes it to wand_highlights_implementation; get_schema
 * reports that same parameter.
 */
#include "vivirovar/transform/Wand-highlights.h"

#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/refusal.h"

namespace vov::transformation {

namespace {
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Wand-highlights");
}  // namespace

void _wand_highlights::run(image::_internal_image& image,
                           const configuration::_config_params& params,
                           _task_controller& controller) const {
    // Unset, Bavg takes the default 0.25494695 declared in the header.
    const float Bavg = m_Bavg.checked(params, kSite);
    wand_highlights_implementation(image, controller, Bavg);
}

configuration::_config_node _wand_highlights::get_schema() const {
    return transform_schema(m_name, m_desc, m_Bavg);
}

}  // namespace vov::transformation
