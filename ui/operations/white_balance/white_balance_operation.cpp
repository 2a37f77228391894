/*
 * Builds the White Balance step and its recipe text from the source and target colours, stores and
 * restores presets, and converts between ui colours and (e, f) chromaticities. _convert_params
 * picks the step name from the mode, keys each chromaticity under that name, and replaces the step
 * list with that one step. Presets instead keep the bare parameter names, plus the step name as
 * "type" and the dialog's temperature and check box. _apply_preset reads these back and rebuilds
 * both colours through fromChromaticity.
 */
#include "ui/operations/white_balance/white_balance_operation.h"

#include <string>

#include "vivirovar/transform/WhiteBalance.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace {

using vov::configuration::_config_params;
using vov::transformation::_wb_bradford;
using vov::transformation::_wb_locus;
using vov::transformation::_wb_params;

// Preset keys beside the four chromaticities, which carry the step's own
// parameter names.
constexpr const char* kType = "type";
constexpr const char* kColorTemp = "colortempvalue";
constexpr const char* kColorTempUsed = "colortempcheckbox";

// Three decimals with a fixed point, so 12.5 prints as "12.500".
QString fixed3(float value) { return QString::number(static_cast<double>(value), 'f', 3); }

// Any mode other than MODE_STANDARD selects the locus step, including a value outside the enum.
const char* stepName(int mode) {
    return mode != whitebalance_operation::MODE_STANDARD ? _wb_locus::m_name : _wb_bradford::m_name;
}

}  // namespace

// Parses base 10 only: "5200" gives 5200, while "52a0" or an empty text gives 0, which inRange
// rejects because 0 is below 1000.
int whiteBalanceTemperature::kelvin(const QString& text) {
    bool ok = false;
    const int t = text.toInt(&ok, 10);
    return ok ? t : 0;
}

whitebalance_operation::whitebalance_operation() : _operation_ui(e_operation_type::OT_WHITE_BALANCE) {}

whitebalance_operation::~whitebalance_operation() = default;

// The colour goes through _vav with the no-reference brightness; the first component is dropped
// and the other two become e and f.
vov::color::_ef whitebalance_operation::chromaticity(const ui_color& colour) {
    const vov::color::_vav vav(colour.color, whitebalance_operation::kNoB0);
    return {vav.values[1], vav.values[2]};
}

// The (e, f) pair becomes a chroma and hue, and update_point is called once the colour holds b = 1
// with that chroma and hue.
ui_color whitebalance_operation::fromChromaticity(float e, float f) {
    const vov::ccol::_c::_ch point{vov::ccol::_c::_ef(e, f)};
    ui_color colour;
    ui_store_value(colour, vov::color::_bch(1.f, point.c, point.h));
    colour.update_point();
    return colour;
}

// The arguments run target chroma, target hue, source chroma, source hue, each taken from the ui
// colour's percent and degrees fields.
void whitebalance_operation::_convert_params() {
    setRecipe(QString("White Balance %1(%2, %3, %4, %5)")
                  .arg(m_mode == MODE_LOCUS ? QString("ZUZ") : QString("Standard"), fixed3(m_target.percent),
                       fixed3(m_target.degrees), fixed3(m_source.percent), fixed3(m_source.degrees)));
    const char* name = stepName(m_mode);
    const vov::color::_ef source = chromaticity(m_source);
    const vov::color::_ef target = chromaticity(m_target);
    _config_params params;
    params.set_float(vov::transformation::step_key(name, _wb_params::m_srce.name), source.values[0]);
    params.set_float(vov::transformation::step_key(name, _wb_params::m_srcf.name), source.values[1]);
    params.set_float(vov::transformation::step_key(name, _wb_params::m_dste.name), target.values[0]);
    params.set_float(vov::transformation::step_key(name, _wb_params::m_dstf.name), target.values[1]);
    // Clearing first keeps the list at exactly one step, however often the dialog rebuilds it.
    m_steps.clear();
    m_steps.append(_operation_lib(name, params));
}

void whitebalance_operation::_create_preset(_preset_item& item) const {
    _config_params params = item.get_params();
    const vov::color::_ef source = chromaticity(m_source);
    const vov::color::_ef target = chromaticity(m_target);
    params.set_float(_wb_params::m_dste.name, target.values[0]);
    params.set_float(_wb_params::m_dstf.name, target.values[1]);
    params.set_float(_wb_params::m_srce.name, source.values[0]);
    params.set_float(_wb_params::m_srcf.name, source.values[1]);
    // The mode is kept as the step's name in wide text, which _apply_preset compares against the
    // two step names.
    params.set_string(kType, QString(stepName(m_mode)).toStdWString());
    params.set_int(kColorTemp, m_colorTemp);
    params.set_bool(kColorTempUsed, m_colorTempUsed);
    item.set_params(params);
}

void whitebalance_operation::_apply_preset(const _preset_item& item) {
    const _config_params params = item.get_params();
    const float dste = params.get_float(_wb_params::m_dste.name, 0.f);
    const float dstf = params.get_float(_wb_params::m_dstf.name, 0.f);
    const float srce = params.get_float(_wb_params::m_srce.name, 0.f);
    const float srcf = params.get_float(_wb_params::m_srcf.name, 0.f);
    const std::wstring type = params.get_string(kType, std::wstring());
    // A missing type or the Bradford name gives Standard and the locus name gives mode 1; any
    // other text leaves m_mode as it was.
    if (type.empty() || type == QString(_wb_bradford::m_name).toStdWString())
        m_mode = MODE_STANDARD;
    else if (type == QString(_wb_locus::m_name).toStdWString())
        m_mode = MODE_LOCUS;
    m_colorTemp = params.get_int(kColorTemp, whiteBalanceTemperature::kDefault);
    m_colorTempUsed = params.get_bool(kColorTempUsed, false);
    // Missing chromaticities read as 0, so both colours are rebuilt from that default rather than
    // from unread values.
    m_source = fromChromaticity(srce, srcf);
    m_target = fromChromaticity(dste, dstf);
}
