/*
 * Turns the dialog's values into three library steps, each keyed by step_key from a step name and
 * a parameter name, and into the recipe text and progress shares. It also stores those values in
 * presets under fixed keys and reads them back. The radius in percent becomes pixels from the
 * owner's image size through haloPixelRadius.
 */
#include "core/operations/brightness_contrast_operation.h"

#include <QVariantMap>

#include <cfloat>
#include <cmath>
#include <string>

#include "core/operations/halo_reduction.h"
#include "core/records/owner_query.h"
#include "core/facade/progress_reporter.h"
#include "vivirovar/transform/Contrast.h"
#include "vivirovar/transform/LocalContrast.h"

namespace {

using namespace vov::transformation;
using vov::configuration::_config_params;

// For example, 2.5 becomes "2.500".
QString fixed3(double value) { return QString::number(value, 'f', 3); }

// Preset keys.
constexpr const char* kEV = "EV";
constexpr const char* kPower = "power";
constexpr const char* kGamma = "gamma";
// The radius and halo-slider keys are the same constants that the halo-reduction code uses.
constexpr const char* kRadius = kRadiusPercentKey;
constexpr const char* kHaloSlider = kHaloSliderKey;
constexpr const char* kKeep = "keep_local_contrast";
constexpr const char* kType = "operation_type";

// This one name selects the local-contrast step, prefixes its keys, and is stored in presets as
// "operation_type".
const char* localStep(bool halo) { return halo ? _local_contrast3::m_name : _local_contrast::m_name; }

}  // namespace

brightnessContrastOperation::brightnessContrastOperation(QObject* owner, e_operation_type type)
    : _operation_ui(type), m_owner(owner) {}

brightnessContrastOperation::~brightnessContrastOperation() = default;

void brightnessContrastOperation::_convert_params() {
    // For example, brightness 0.5, contrast 1.2, local 1, radius 2.5 and halo reduction at
    // position 3 give "Brightness(0.500EV)/Contrast(1.200)/Local Contrast 2(1.000, 2.500%, 3)".
    setRecipe(QString("Brightness(%1EV)/Contrast(%2)/Local Contrast%3(%4, %5%, %6)")
                  .arg(fixed3(m_brightness), fixed3(m_contrast), m_halo ? QString(" 2") : QString(),
                       fixed3(m_local), fixed3(m_radius), QString::number(m_haloPosition)));

    // A missing "width" or "height" counts as 0.
    const QVariantMap size = askOwner<QVariantMap>(m_owner, "getImageWidthHeight", "QVariantMap");
    const double radius = haloPixelRadius(m_radius, size.value("width", 0).toInt(),
                                          size.value("height", 0).toInt(), m_halo);

    // Clearing first keeps exactly three steps, however often the dialog calls this.
    m_steps.clear();
    _config_params brightness;
    brightness.set_float(step_key(_brightness::m_name, _brightness::m_EV.name), static_cast<float>(m_brightness));
    m_steps.append(_operation_lib(_brightness::m_name, brightness));

    _config_params contrast;
    contrast.set_float(step_key(_contrast::m_name, _contrast::m_gamma.name), static_cast<float>(m_contrast));
    contrast.set_float(step_key(_contrast::m_name, _contrast::m_Binvariant.name), kContrastBinvariant);
    m_steps.append(_operation_lib(_contrast::m_name, contrast));
    // A task is added on every call, so calling this again adds more tasks to the reporter.
    _progress_reporter::get()->add_task();

    const char* step = localStep(m_halo);
    _config_params local;
    local.set_float(step_key(step, _local_contrast_base::m_gamma.name), static_cast<float>(m_local));
    local.set_float(step_key(step, _local_contrast_base::m_radius.name), static_cast<float>(radius));
    if (m_halo) {
        // Only the "3local-contrast" step takes a mask; its threshold and grid radius are derived
        // from the slider position and the local power.
        const haloMaskParams mask = haloMask<double>(m_haloPosition, m_local);
        local.set_float(step_key(step, _local_contrast3::m_maskthreshold.name), mask.maskthreshold);
        local.set_float(step_key(step, _local_contrast3::m_gridradius.name), mask.gridradius);
    }
    m_steps.append(_operation_lib(step, local));
    // A local power within DBL_EPSILON of 1 adds no task. For example, 1.0 adds none and 1.2 adds
    // one.
    if (std::fabs(m_local - 1.0) > DBL_EPSILON) _progress_reporter::get()->add_task();
}

void brightnessContrastOperation::_create_preset(_preset_item& item) const {
    // Starting from the item's own parameters keeps any keys that this operation does not write.
    _config_params params = item.get_params();
    params.set_float(kEV, static_cast<float>(m_brightness));
    params.set_float(kPower, static_cast<float>(m_contrast));
    params.set_float(kGamma, static_cast<float>(m_local));
    params.set_float(kRadius, static_cast<float>(m_radius));
    params.set_int(kHaloSlider, m_haloPosition);
    params.set_string(kKeep, m_keep ? L"true" : L"false");
    params.set_string(kType, QString(localStep(m_halo)).toStdWString());
    item.set_params(params);
}

void brightnessContrastOperation::_apply_preset(const _preset_item& item) {
    const _config_params params = item.get_params();
    try {
        // Values are assigned in this order. If kPower is missing, m_brightness is already updated
        // while contrast and everything after it keep their previous values.
        m_brightness = params.get_float(kEV);
        m_contrast = params.get_float(kPower);
        m_local = params.get_float(kGamma);
        m_radius = params.get_float(kRadius);
        m_haloPosition = params.get_int(kHaloSlider);
        const std::wstring keep = params.get_string(kKeep);
        // Text other than "true" or "false" leaves m_keep as it was.
        if (keep == L"true" || keep == L"false") m_keep = keep == L"true";
        const std::wstring type = params.get_string(kType);
        // An unknown step name leaves m_halo as it was.
        if (type == QString(localStep(false)).toStdWString()) m_halo = false;
        if (type == QString(localStep(true)).toStdWString()) m_halo = true;
    } catch (const std::exception&) {
        // A preset from an older or hand-edited file: the values read so far stay.
    }
}
