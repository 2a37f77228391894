/*
 * Turns the dialog's rows into library steps, recipe text and preset keys, and turns preset keys
 * back into colours. Each conversion reads every row's source and target through
 * _get_color_samples, maps each colour to its chromaticity (e, f) with vavOf, and stores the pair
 * under that row's indexed keys. Step keys pass through step_key with the color-correction step's
 * name, while preset keys stay bare. Reading a preset runs the other way through colourOf.
 */
#include "ui/operations/color/color_tuning_operation.h"

#include <string>

#include "core/facade/doraravovoz.h"
#include "ui/widgets/color_samples_widget.h"
#include "vivirovar/transform/ColorCorrection.h"
#include "zuzivu/utils/mformat.h"

namespace {

using vov::transformation::_colorcorrection;

// The key pattern (the transformation's own) with row i.
std::string rowKey(const char* pattern, int i) {
    // Fills the pattern's placeholder with the decimal row index, so each row's four keys differ
    // from every other row's.
    return (vov::utils::_mformat(pattern) % std::to_string(i)).str();
}

std::string stepKey(const char* pattern, int i) {
    // Step parameters use the same row key, qualified by step_key with the color-correction step's
    // name; presets use the bare row key.
    return vov::transformation::step_key(_colorcorrection::m_name, rowKey(pattern, i).c_str());
}

// A colour's chromaticity (e, f).
vov::color::_vav vavOf(const ui_color& colour) {
    _doraravovoz::instance();  // the library's colour converters
    // values[1] and values[2] of the result are the e and f that every key in this file stores.
    return vov::color::_vav(colour.color, -1.f);
}

// The colour of chromaticity (e, f) as the rows hold it.
ui_color colourOf(float e, float f) {
    _doraravovoz::instance();
    ui_color colour;
    // Builds a chromaticity with first component 1 and the given (e, f), converts it to _bch and
    // stores it in the form the rows hold.
    ui_store_value(colour, vov::color::_bch(vov::color::_vav(1.f, e, f), -1.f));
    return colour;
}

// Three decimals, so 35.5 gives "35.500".
QString fixed3(float v) { return QString::number(static_cast<double>(v), 'f', 3); }

}  // namespace

colorTuningOperation::colorTuningOperation() : _operation_ui(e_operation_type::OT_COLOR_TUNING) {}

colorTuningOperation::~colorTuningOperation() = default;

void colorTuningOperation::_get_color_samples(QList<ui_color>& sources, QList<ui_color>& targets) const {
    for (const colorSamplesWidget* row : m_samples) {
        sources.append(row->getSourceColor());
        targets.append(row->getTargetColor());
    }
}

void colorTuningOperation::_convert_params() {
    QList<ui_color> sources;
    QList<ui_color> targets;
    _get_color_samples(sources, targets);
    if (sources.size() != targets.size()) return;

    m_steps.clear();
    QString text = "Color Tuning(";
    const int rows = static_cast<int>(sources.size());
    // One step per row, each with its own params holding only that row's four keys; the recipe
    // text puts target chroma and hue before source chroma and hue.
    for (int i = 0; i < rows; ++i) {
        const ui_color& s = sources[i];
        const ui_color& t = targets[i];
        text += QString("%1, %2, %3, %4, ")
                    .arg(fixed3(t.percent), fixed3(t.degrees), fixed3(s.percent), fixed3(s.degrees));
        const vov::color::_vav source = vavOf(s);
        const vov::color::_vav target = vavOf(t);
        vov::configuration::_config_params params;
        params.set_float(stepKey(_colorcorrection::m_ex_name, i), source.values[1]);
        params.set_float(stepKey(_colorcorrection::m_fx_name, i), source.values[2]);
        params.set_float(stepKey(_colorcorrection::m_exn_name, i), target.values[1]);
        params.set_float(stepKey(_colorcorrection::m_fxn_name, i), target.values[2]);
        m_steps.append(_operation_lib(_colorcorrection::m_name, params));
    }
    // Pads up to kMaxRows rows of four zeros each: one row gives 4 values and 8 zeros, twelve in
    // all, while more than kMaxRows rows get no padding.
    for (int i = rows; i < kMaxRows; ++i) text += QString("%1, %1, %1, %1, ").arg(fixed3(0.f));
    // Drops the trailing ", " left by the last group; there is always at least one group, since
    // kMaxRows is above 0.
    text.chop(2);
    text += ")";
    setRecipe(text);
}

void colorTuningOperation::_create_preset(_preset_item& item) const {
    QList<ui_color> sources;
    QList<ui_color> targets;
    _get_color_samples(sources, targets);
    if (sources.size() != targets.size()) return;
    auto params = item.get_params();
    // Bare row keys, unlike the step keys of _convert_params.
    for (int i = 0; i < sources.size(); ++i) {
        const vov::color::_vav source = vavOf(sources[i]);
        const vov::color::_vav target = vavOf(targets[i]);
        params.set_float(rowKey(_colorcorrection::m_ex_name, i), source.values[1]);
        params.set_float(rowKey(_colorcorrection::m_fx_name, i), source.values[2]);
        params.set_float(rowKey(_colorcorrection::m_exn_name, i), target.values[1]);
        params.set_float(rowKey(_colorcorrection::m_fxn_name, i), target.values[2]);
    }
    item.set_params(params);
}

void colorTuningOperation::_apply_preset(const _preset_item& item, QList<ui_color>& sources,
                                         QList<ui_color>& targets) {
    const auto params = item.get_params();
    try {
        for (int i = 0; i < kMaxRows; ++i) {
            // Each source is appended before that row's target keys are read, so a throw on row
            // i's target leaves sources one entry longer than targets.
            sources.append(colourOf(params.get_float(rowKey(_colorcorrection::m_ex_name, i)),
                                    params.get_float(rowKey(_colorcorrection::m_fx_name, i))));
            targets.append(colourOf(params.get_float(rowKey(_colorcorrection::m_exn_name, i)),
                                    params.get_float(rowKey(_colorcorrection::m_fxn_name, i))));
        }
    } catch (const std::exception&) {
        // Fewer rows stored, or a hand-edited file: the colours read so far stay.
    }
}
