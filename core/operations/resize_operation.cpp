/*
 * Holds a target size in pixels or percent, converts it to pixels against a reference size, and
 * builds a single resize step plus its recipe text. setReferenceSize must come before
 * _convert_params when the unit is percent, since pixelSize reads the reference sides. Presets
 * store the size as entered, with the unit and constrain as strings.
 */
#include "core/operations/resize_operation.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/presets/preset_item.h"
#include "vivirovar/transform/Resize.h"
#include "vivirovar/zorerror.h"

namespace {
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kUnit = "unit";
constexpr const char* kConstrain = "constrain";
const std::wstring kPixels = L"px";
const std::wstring kPercent = L"pc";
const std::wstring kTrue = L"true";
const std::wstring kFalse = L"false";

// percent of side in whole pixels, at least one.
int percentOf(int percent, int side) {
    // The 64-bit product keeps int overflow out before the division. The result is clamped to
    // 1..INT32_MAX, so 50 percent of 1 gives 0 and then 1, and a zero reference side gives 1.
    const std::int64_t pixels = std::int64_t(percent) * std::int64_t(side) / 100;
    return int(std::clamp<std::int64_t>(pixels, 1, INT32_MAX));
}
}  // namespace

resizeOperation::resizeOperation() : _operation_ui(vov::ui::common_types::_operation_type::OT_RESIZE) {}

resizeOperation::~resizeOperation() = default;

void resizeOperation::setReferenceSize(int width, int height) {
    m_reference_width = width;
    m_reference_height = height;
}

void resizeOperation::setSize(int width, int height, int unit) {
    m_width = width;
    m_height = height;
    m_unit = unit;
}

QSize resizeOperation::pixelSize() const {
    // Any unit other than percent, including an unknown value, is taken as pixels.
    if (m_unit != UNIT_PERCENT) return {m_width, m_height};
    return {percentOf(m_width, m_reference_width), percentOf(m_height, m_reference_height)};
}

void resizeOperation::_convert_params() {
    setRecipe(QStringLiteral("Resize(%1, %2, %3)")
                  .arg(m_width)
                  .arg(m_height)
                  .arg(m_unit == UNIT_PERCENT ? QStringLiteral("%") : QStringLiteral("px")));
    // The list is cleared before create_params, which only appends; calling create_params on its
    // own adds a further step.
    m_steps.clear();
    const QSize pixels = pixelSize();
    create_params(pixels.width(), pixels.height());
}

void resizeOperation::create_params(int width, int height) {
    using vov::transformation::_resize;
    const auto key = [](const vov::configuration::_int_param& param) {
        return vov::transformation::step_key(_resize::m_name, param.name);
    };
    vov::configuration::_config_params params;
    params.set_int(key(_resize::m_width), width);
    params.set_int(key(_resize::m_height), height);
    m_steps.append(_operation_lib(_resize::m_name, params));
}

void resizeOperation::_create_preset(_preset_item& item) const {
    vov::configuration::_config_params params = item.get_params();
    params.set_int(kWidth, m_width);
    params.set_int(kHeight, m_height);
    // An unknown unit writes no unit key, leaving whatever the item already held under it.
    if (m_unit == UNIT_PIXELS) params.set_string(kUnit, kPixels);
    if (m_unit == UNIT_PERCENT) params.set_string(kUnit, kPercent);
    params.set_string(kConstrain, m_constrain ? kTrue : kFalse);
    item.set_params(params);
}

void resizeOperation::_apply_preset(const _preset_item& item) {
    const vov::configuration::_config_params params = item.get_params();
    try {
        m_width = params.get_int(kWidth);
        m_height = params.get_int(kHeight);
    } catch (const vov::_brxerror&) {
        // A partial preset keeps what it gave; the rest stays as it was.
        return;
    }
    // Missing keys default to true and pixels. A value that matches neither string leaves the
    // field unchanged.
    const std::wstring& constrain = params.get_string(kConstrain, kTrue);
    if (constrain == kTrue) m_constrain = true;
    if (constrain == kFalse) m_constrain = false;
    const std::wstring& unit = params.get_string(kUnit, kPixels);
    if (unit == kPixels) m_unit = UNIT_PIXELS;
    if (unit == kPercent) m_unit = UNIT_PERCENT;
}
