/*
 * Builds the Shadow/Highlight step from the stored powers, midtone, radius and halo settings. It
 * asks the owner object for the image's B0 and size, and the facade for the monitor white.
 * _convert_params writes the recipe text, converts the percent radius to pixels, turns the midtone
 * into an absolute brightness, and adds the halo mask values only for the halo variant. The halo
 * flag picks the step name, which also serves as the preset's type string.
 */
#include "core/operations/shadow_highlight_operation.h"

#include <QVariantMap>

#include <cmath>
#include <string>

#include "core/facade/doraravovoz.h"
#include "core/operations/halo_reduction.h"
#include "core/records/owner_query.h"
#include "vivirovar/transform/ShadowHighlight.h"

namespace {

using namespace vov::transformation;
using vov::configuration::_config_params;

QString fixed3(double value) { return QString::number(value, 'f', 3); }

// Preset keys.
constexpr const char* kHighlight = "highlight";
constexpr const char* kShadow = "shadow";
constexpr const char* kRadius = kRadiusPercentKey;
constexpr const char* kMidtone = "midtone";
constexpr const char* kHaloSlider = kHaloSliderKey;
constexpr const char* kType = "operation_type";

const char* stepName(bool halo) { return halo ? _shadow_highlight3::m_name : _shadow_highlight::m_name; }

}  // namespace

shadowHighlightOperation::shadowHighlightOperation(QObject* owner, e_operation_type type)
    : _operation_ui(type), m_owner(owner), m_white(GetBmax()) {}

shadowHighlightOperation::~shadowHighlightOperation() = default;

float shadowHighlightOperation::GetB0() const { return askOwner<float>(m_owner, "getImageB0", "float"); }

float shadowHighlightOperation::GetBmax() { return _doraravovoz::instance()->get_monitor_brightness(); }

float shadowHighlightOperation::GetMidtoneMin(const float& b0, const float& white) {
    // The log2 of b0 over white is computed in double and then narrowed. A b0 of 0 gives minus
    // infinity, and like NaN it fails the comparison below, so the result falls to kLowestMidtone.
    const float x = static_cast<float>(std::log(static_cast<double>(b0 / white)) / std::log(2.0));
    // Rounds up to the next 0.01 step above x: x = -3.456 gives floor(-345.6 + 1) = -345, so
    // -3.45.
    const float y = static_cast<float>(std::floor(x / 0.01 + 1) * 0.01);
    return y > kLowestMidtone ? y : kLowestMidtone;
}

bool shadowHighlightOperation::CheckMidtone(float m) const { return GetMidtoneMin(GetB0(), m_white) <= m; }

QString shadowHighlightOperation::_from_float(float value) { return QString("%1").arg(value, 0, 'f', 2); }

float shadowHighlightOperation::binvariant(float midtone, float b0, float white) {
    // fmax: a midtone that is not a number gives the minimum, not a NaN step.
    const float m = std::fmax(midtone, GetMidtoneMin(b0, white));
    // For example, midtone -2 with white 200 gives 0.25 x 200 = 50, provided the minimum is not
    // above -2.
    return std::exp2(m) * white;
}

void shadowHighlightOperation::_convert_params() {
    setRecipe(QString("Shadow Highlight%1(%2EV, %3, %4, %5%, %6)")
                  .arg(m_halo ? QString(" 2") : QString(), fixed3(m_midtone), fixed3(m_highlight),
                       fixed3(m_shadow), fixed3(m_radius), QString::number(m_haloLevel)));

    // A missing key reads as 0. With both sides 0 the pixel radius is 0, or 10 with halo, and the
    // outer max keeps it at least 1 pixel.
    const QVariantMap size = askOwner<QVariantMap>(m_owner, "getImageWidthHeight", "QVariantMap");
    const double radius = std::max(
        haloPixelRadius(m_radius, size.value("width", 0).toInt(), size.value("height", 0).toInt(), m_halo), 1.0);

    const char* step = stepName(m_halo);
    _config_params params;
    params.set_float(step_key(step, _shadow_highlight_base::m_shadow.name), static_cast<float>(m_shadow));
    params.set_float(step_key(step, _shadow_highlight_base::m_highlight.name), static_cast<float>(m_highlight));
    params.set_float(step_key(step, _shadow_highlight_base::m_radius.name), static_cast<float>(radius));
    // The midtone is measured against the B0 and monitor white read at this moment, so the same
    // fields can give a different step once either changes.
    params.set_float(step_key(step, _shadow_highlight_base::m_Binvariant.name),
                     binvariant(static_cast<float>(m_midtone), GetB0(), GetBmax()));
    if (m_halo) {
        // Gamma is the larger reciprocal power; for example, highlight 0.5 and shadow 2 give 2. It
        // sets the mask threshold for levels 2 and 3.
        const float gamma = static_cast<float>(std::max(1.0 / m_highlight, 1.0 / m_shadow));
        const haloMaskParams mask = haloMask<float>(m_haloLevel, gamma);
        params.set_float(step_key(step, _shadow_highlight3::m_maskthreshold.name), mask.maskthreshold);
        params.set_float(step_key(step, _shadow_highlight3::m_gridradius.name), mask.gridradius);
    }
    m_steps.clear();
    m_steps.append(_operation_lib(step, params));
}

void shadowHighlightOperation::_create_preset(_preset_item& item) const {
    _config_params params;
    params.set_string(kType, QString(stepName(m_halo)).toStdWString());
    params.set_float(kHighlight, static_cast<float>(m_highlight));
    params.set_float(kShadow, static_cast<float>(m_shadow));
    params.set_float(kRadius, static_cast<float>(m_radius));
    params.set_float(kMidtone, static_cast<float>(m_midtone));
    // The slider is stored zero-based, and _apply_preset adds the 1 back.
    params.set_int(kHaloSlider, m_haloLevel - 1);
    item.set_params(params);
}

void shadowHighlightOperation::_apply_preset(const _preset_item& item) {
    const _config_params params = item.get_params();
    // A missing type reads as the plain step; an unrecognised type leaves the halo flag as it was.
    const std::wstring type = params.get_string(kType, QString(stepName(false)).toStdWString());
    if (type == QString(stepName(false)).toStdWString()) m_halo = false;
    if (type == QString(stepName(true)).toStdWString()) m_halo = true;
    try {
        m_highlight = params.get_float(kHighlight);
        m_shadow = params.get_float(kShadow);
        m_radius = params.get_float(kRadius);
        m_midtone = params.get_float(kMidtone);
        m_haloLevel = params.get_int(kHaloSlider) + 1;
    } catch (const std::exception&) {
        // A preset from an older or hand-edited file: the values read so far stay.
    }
}
