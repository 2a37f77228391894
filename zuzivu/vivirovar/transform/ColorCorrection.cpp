/*
 * Runs the colour correction. For each of the class's colours it reads four coordinates, keeps
 * only the colours whose e or f changes, moves them under the optional mask and then clips the
 * image into the gamut. Each stage is reported as half of the progress. _coordinate and
 * _color_keys build the keys and descriptions from the class's patterns, so run and get_schema
 * agree on them.
 */
#include "vivirovar/transform/ColorCorrection.h"

#include <string>
#include <vector>

#include "vivirovar/transform/impl/color-correction.h"
#include "vivirovar/transform/impl/gamut.h"
#include "vivirovar/transformbase/transform_mask.h"
#include "zuzivu/utils/mformat.h"

namespace vov::transformation {

namespace {

// One coordinate of colour i, declared from the class's patterns; the
// description is translated before it is formatted.
struct _coordinate {
    std::string key;
    std::string desc;
    configuration::_float_param param;

    // desc is formatted from the already translated pattern, so the index lands inside the
    // translated text. key and desc are declared before param, so both exist before their c_str()
    // reach it.
    _coordinate(const char* name, const char* desc_pattern, float default_value, int i,
                const intl::_dgettext& tr)
        : key((utils::_basic_mformat<char>(name) % i).str()),
          desc((utils::_basic_mformat<char>(tr.tr(desc_pattern)) % i).str()),
          param{key.c_str(), desc.c_str(), default_value} {}
    _coordinate(const _coordinate&) = delete;

    float get(const configuration::_config_params& params) const { return param.get(params); }
};

// The four coordinates of colour i, in schema order: e, e after, f, f after.
struct _color_keys {
    _coordinate e, en, f, fn;

    _color_keys(int i, const intl::_dgettext& tr)
        : e(_colorcorrection::m_ex_name, _colorcorrection::m_ex_desc,
            _colorcorrection::m_ex_default, i, tr),
          en(_colorcorrection::m_exn_name, _colorcorrection::m_exn_desc,
             _colorcorrection::m_exn_default, i, tr),
          f(_colorcorrection::m_fx_name, _colorcorrection::m_fx_desc,
            _colorcorrection::m_fx_default, i, tr),
          fn(_colorcorrection::m_fxn_name, _colorcorrection::m_fxn_desc,
             _colorcorrection::m_fxn_default, i, tr) {}
};

}  // namespace

void _colorcorrection::run(image::_internal_image& image,
                           const configuration::_config_params& params,
                           _task_controller& controller) const {
    // The translator is needed in run too, because every _coordinate formats a translated
    // description.
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    std::vector<_cccolor> moves;
    for (int i = 0; i < m_color_count; ++i) {
        const _color_keys keys(i, tr);
        // The values are given in the order e, f, e after, f after, which is not the schema's
        // order.
        const _cccolor c{keys.e.get(params), keys.f.get(params), keys.en.get(params),
                         keys.fn.get(params)};
        // A colour whose after-values equal its before-values is left out. For example, e 0.2 to
        // 0.2 with f 0.1 to 0.1 is dropped, but f 0.1 to 0.15 keeps it. moves may end up empty,
        // and both stages still run.
        if (c.e != c.en || c.f != c.fn) moves.push_back(c);
    }
    const auto* mask = get_mask(params, image);
    {
        // The correction's progress is halved, so its 0.5 reaches the caller as 0.25; the block
        // ends this controller before the clip starts.
        _task_controller_scaled first(controller, 0.f, 0.5f);
        color_correction_implementation(image, first, moves, mask);
    }
    _task_controller_scaled second(controller, 0.5f, 1.f);
    // The clip is given no mask and runs even when no colour moved; its progress 0.5 reaches the
    // caller as 0.75.
    gamut_clip_implementation(image, second);
}

configuration::_config_node _colorcorrection::get_schema() const {
    auto node = transform_schema(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    for (int i = 0; i < m_color_count; ++i) {
        const _color_keys keys(i, tr);
        // The coordinates are registered through register_float with their default, so no range is
        // declared for them.
        for (const _coordinate* c : {&keys.e, &keys.en, &keys.f, &keys.fn})
            node.register_float(c->key, c->desc, c->param.default_value);
    }
    return node;
}

}  // namespace vov::transformation
