/*
 * Adjusts the parameters of a recipe step recorded for one image so they fit the image it is now
 * applied to, and turns older recorded forms into the ones the transformations take. convert picks
 * a converter by the step's driver name, compared without case; each converter reads the step's
 * parameters, changes a copy and sets it back. For local contrast, shadow-highlight and white
 * balance, addName first stores the driver name under the key "name", and the converter reads and
 * erases it with takeName to build its 'name.param' keys. Version comparisons choose between old
 * and new forms.
 */
#include "core/recipes/recipe_item.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/operations/brightness_contrast_operation.h"
#include "core/facade/doraravovoz.h"
#include "core/operations/halo_reduction.h"
#include "core/operations/held_to.h"
#include "core/operations/noise_elimination_operation.h"
#include "core/recipes/recipe_tables.h"
#include "core/recipes/shadow_highlight_operation_recipe.h"
#include "core/operations/sharpness_operation.h"
#include "core/recipes/version_helper.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/Bleaching.h"
#include "vivirovar/transform/ColorCorrection.h"
#include "vivirovar/transform/Contrast.h"
#include "vivirovar/transform/Crop.h"
#include "vivirovar/transform/LocalContrast.h"
#include "vivirovar/transform/Noise.h"
#include "vivirovar/transform/Resize.h"
#include "vivirovar/transform/ShadowHighlight.h"
#include "vivirovar/transform/WhiteBalance.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/utils/mformat.h"

namespace {

using namespace vov::transformation;
using vov::configuration::_config_params;
using vov::configuration::_float_param;
namespace keys = vov::image::recipe_keys;

constexpr const char* kNameKey = "name";
constexpr const char* kSource = "core/recipe_item";
const QString kVersion_2_11 = QStringLiteral("2.11.0");
const QString kVersion_2_12 = QStringLiteral("2.12.0");

// The step's version is at least `version`; true for a version of fewer
// than three numbers.
bool atLeast(const _operation_lib& step, const QString& version) {
    return versionHelper::compareVersion(version, step.getRecipeVersion()) >= 0;
}

// A whole number in int's range: truncated toward zero, clamped, NaN as 0.
int toInt(double value) {
    // Example: 3e9 gives INT_MAX and -2.7 gives -2.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

// value x num / den, 0 for a zero den.
int scaled(double value, double num, double den) { return den == 0 ? 0 : toInt(value * num / den); }

void addName(_operation_lib& step) {
    _config_params params = step.get_parameters();
    // Stored as a wide string, the form in which takeName reads it back.
    params.set_string(kNameKey, QString::fromStdString(step.get_name_driver()).toStdWString());
    step.set_parameters(params);
}

// Reads and removes the key "name" that addName stored.
QString takeName(_config_params& params) {
    const QString name = QString::fromStdWString(params.get_string(kNameKey));
    // Erased so that the helper key does not stay among the step's parameters.
    params.erase(kNameKey);
    return name;
}

struct ef {
    float e;
    float f;
};

ef toEf(float b, float c, float h) {
    // Only its side effect is used; the returned instance is ignored.
    _doraravovoz::instance();  // the library's colour converters
    // The b, c, h triple becomes the library's colour type, whose second and third values are
    // returned as e and f.
    const vov::color::_vav vav(vov::color::_bch(b, c, h), -1.f);
    return {vav.values[1], vav.values[2]};
}

// Chroma in percent and hue in degrees to e and f, the hue brought into
// [0, 2 pi). A hue that is not finite does not parse as a number would not.
ef chromaHue(float chroma, float hue) {
    constexpr float kTwoPi = 6.2831855f;
    float h = static_cast<float>(hue * std::numbers::pi / 180);
    if (!std::isfinite(h)) vov::brxthrowif_impl<vov::_brxerror_bad_argument>(kSource, __LINE__, "Not float value");
    // fmod keeps the sign: -90 degrees (-1.5708) stays -1.5708 and then becomes 4.7124; a tiny
    // negative remainder plus kTwoPi can round up to kTwoPi in float, which the last test turns
    // into 0.
    h = std::fmod(h, kTwoPi);
    if (h < 0) h += kTwoPi;
    if (h >= kTwoPi) h -= kTwoPi;
    // Brightness 0, and chroma from percent: 20 gives 0.2.
    return toEf(0.f, chroma / 100.f, h);
}

bool isName(const std::string& name, const char* other) {
    // The name is read as Latin-1 and compared without case.
    return QString::fromStdString(name).compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// Holds the step's pixel radius `param`, when it has one that reads as a
// number, to what its dialog takes; a radius already inside stays as written.
void holdRadius(_operation_lib& step, const _float_param& param, double minimum, double maximum) {
    _config_params params = step.get_parameters();
    const std::string key = step_key(step.get_name_driver().c_str(), param.name);
    // A step without such a float key is left untouched.
    if (!params.has_float(key)) return;
    const float radius = params.get_float(key);
    const float held = heldTo(radius, float(minimum), float(maximum));
    // An unchanged radius is not set back.
    if (held == radius) return;
    params.set_float(key, held);
    step.set_parameters(params);
}

}  // namespace

_recipe_item::_recipe_item() = default;

_recipe_item::~_recipe_item() = default;

// Joins two parts as 'a.b', the form of the step parameter keys built from a stored name.
std::string _recipe_item::getStr(const QString& a, const QString& b) {
    return QString("%1.%2").arg(a, b).toLatin1().toStdString();
}

void _recipe_item::convert(QObject* parent, _operation_lib& step, int width, int height) const {
    const std::string name = step.get_name_driver();
    if (isName(name, _crop::m_name)) {
        convertCrop(step, width, height);
    } else if (isName(name, _local_contrast::m_name)) {
        addName(step);
        convertLocalContrast(step, width, height);
    } else if (isName(name, _local_contrast3::m_name)) {
        // Halo-reduced local contrast records its radius in percent beside
        // the slider; sharpness records pixels and no slider.
        if (!step.get_parameters().count(getStr(QString::fromStdString(name), keys::halo_slider))) {
            holdRadius(step, _local_contrast3::m_radius, sharpnessOperation::RADIUS_VALUES.front(),
                       sharpnessOperation::RADIUS_VALUES.back());
            return;
        }
        addName(step);
        convertLocalContrast(step, width, height);
    } else if (isName(name, _resize::m_name)) {
        convertResize(step, width, height);
    } else if (isName(name, _toning::m_name)) {
        convertToning(step);
    } else if (isName(name, _shadow_highlight::m_name) || isName(name, _shadow_highlight3::m_name)) {
        // Recipes from 2.11 on record percent and take the full shadow-highlight conversion.
        if (!atLeast(step, kVersion_2_11)) {
            // Older recipes record the radius in pixels: no more than the
            // dialog's largest percent gives on this image.
            holdRadius(step, _shadow_highlight::m_radius, 0,
                       haloPixelRadius(kRadiusPercentMaximum, width, height, true));
            return;
        }
        addName(step);
        convertShadowHighlight(step, width, height, parent);
    } else if (isName(name, _bleaching_absolute::m_name)) {
        convertVeilingGlare(step);
    } else if (isName(name, _wb_bradford::m_name) || isName(name, _wb_locus::m_name)) {
        addName(step);
        convertWhiteBalance(step);
    } else if (isName(name, _colorcorrection::m_name)) {
        convertColorTuning(step);
    } else if (isName(name, _contrast::m_name)) {
        convertContrast(step);
    } else if (isName(name, _nr_brightness::m_name) || isName(name, _nr_chromatic::m_name)) {
        // Both noise steps use the brightness step's radius parameter name under their own step
        // name.
        holdRadius(step, _nr_brightness::m_radius, noiseEliminationOperation::kRadiusMinimum,
                   noiseEliminationOperation::kRadiusMaximum);
    }
}

void _recipe_item::convertCrop(_operation_lib& step, int width, int height) {
    _config_params params = step.get_parameters();
    const int w0 = params.get_int(keys::width);
    const int h0 = params.get_int(keys::height);
    // A zero recorded size would divide by zero, so such a crop stays as written.
    if (w0 == 0 || h0 == 0) return;
    const std::string leftKey = step_key(_crop::m_name, _crop::m_left.name);
    const std::string topKey = step_key(_crop::m_name, _crop::m_top.name);
    const std::string rightKey = step_key(_crop::m_name, _crop::m_right.name);
    const std::string bottomKey = step_key(_crop::m_name, _crop::m_bottom.name);
    const int left = params.get_int(leftKey);
    const int top = params.get_int(topKey);
    const int right = params.get_int(rightKey);
    const int bottom = params.get_int(bottomKey);
    // At the same size the recorded edges already fit.
    if (w0 == width && h0 == height) return;

    // Each edge is scaled by the ratio of the sizes: left 100 on a recorded width of 1000 becomes
    // 200 on a width of 2000.
    int l = scaled(width, left, w0);
    int t = scaled(top, height, h0);
    int r = scaled(width, right, w0);
    int b = scaled(height, bottom, h0);
    // Edges that both scale to 0 would make an empty crop, so the far edge becomes 1.
    if (l == 0 && r == 0) r = 1;
    if (t == 0 && b == 0) b = 1;
    // Clamped into the image: near edges at least 0, far edges at most the width and height.
    params.set_int(leftKey, std::max(l, 0));
    params.set_int(topKey, std::max(t, 0));
    params.set_int(rightKey, std::min(r, width));
    params.set_int(bottomKey, std::min(b, height));
    step.set_parameters(params);
}

void _recipe_item::convertResize(_operation_lib& step, int width, int height) {
    _config_params params = step.get_parameters();
    const std::string widthKey = step_key(_resize::m_name, _resize::m_width.name);
    const std::string heightKey = step_key(_resize::m_name, _resize::m_height.name);
    const int w0 = params.get_int(widthKey);
    const int h0 = params.get_int(heightKey);
    int w = w0;
    int h = h0;
    // The largest sides the conversion allows, three times the image's; long long keeps 3 * width
    // from overflowing int.
    const long long maxW = 3LL * width;
    const long long maxH = 3LL * height;
    // In percent mode the recorded sides are percents of the image: 50 on a width of 1000 gives
    // 500.
    if (params.get_string(keys::percent) == L"%") {
        // A side of 0 or less stays as it is.
        if (w > 0) w = toInt(double(static_cast<long long>(w) * width / 100));
        if (h > 0) h = toInt(double(static_cast<long long>(h) * height / 100));
    }
    if (w <= 0 || h <= 0) {
        // The side of 0 or less stays the image's; the other may still be no
        // larger than the dialog takes (no dialog writes a 0).
        if (w == w0 && h == h0 && w <= maxW && h <= maxH) return;
        // Each side is capped at its limit; a side of 0 or less passes through min unchanged.
        params.set_int(widthKey, toInt(double(std::min<long long>(w, maxW))));
        params.set_int(heightKey, toInt(double(std::min<long long>(h, maxH))));
        step.set_parameters(params);
        return;
    }
    // At most three times the target, its aspect ratio kept where a limit applies.
    if (h > maxH && w > maxW) {
        if (width < height) {
            h = toInt(double(maxH));
            w = scaled(h, width, height);
        } else {
            w = toInt(double(maxW));
            h = scaled(w, height, width);
        }
    } else if (h > maxH) {
        h = scaled(w, height, width);
    } else if (w > maxW) {
        w = scaled(h, width, height);
    }
    params.set_int(heightKey, h);
    params.set_int(widthKey, w);
    step.set_parameters(params);
}

void _recipe_item::convertToning(_operation_lib& step) {
    // Below 2.12, only versions from 2.11 on are converted, in the 2.11 form, and older ones are
    // left as they are; 2.12 and later take the 2.12 form.
    if (versionHelper::compareVersion(kVersion_2_12, step.getRecipeVersion()) < 0) {
        if (atLeast(step, kVersion_2_11)) convertToning_2_11(step);
    } else {
        convertToning_2_12(step);
    }
}

namespace {

// The saturation s and hue a of a tint as e and f, the chroma from s by `chroma`.
template <class Chroma>
void convertTint(_operation_lib& step, Chroma chroma) {
    _config_params params = step.get_parameters();
    const std::string eKey = step_key(_toning::m_name, _toning::m_e.name);
    const std::string fKey = step_key(_toning::m_name, _toning::m_f.name);
    const float s = params.get_float(eKey);
    const float a = params.get_float(fKey);
    // Brightness 1, chroma from s, and a turned from degrees into radians as the hue.
    const ef result = toEf(1.f, chroma(s), static_cast<float>(a * std::numbers::pi / 180));
    params.set_float(eKey, result.e);
    params.set_float(fKey, result.f);
    step.set_parameters(params);
}

}  // namespace

void _recipe_item::convertToning_2_11(_operation_lib& step) {
    // The old saturation percentage stands for an angle of up to 89 degrees.
    convertTint(step, [](float s) { return static_cast<float>(s * 89.0 / 100 * std::numbers::pi / 180); });
}

void _recipe_item::convertToning_2_12(_operation_lib& step) {
    // Saturation in percent is the chroma: 20 gives 0.2.
    convertTint(step, [](float s) { return s / 100.f; });
}

void _recipe_item::convertColorTuning(_operation_lib& step) {
    _config_params params = step.get_parameters();
    constexpr int kPairs = 3;
    // Builds 'name.param' keys with the pair index, 0 to 2, put into each pattern.
    auto key = [](const char* pattern, int k) {
        return step_key(_colorcorrection::m_name, (vov::utils::_mformat(pattern) % std::to_string(k)).str().c_str());
    };
    // Every value is read before any is written, since the loop below writes to the same keys it
    // reads.
    float before[kPairs][2];
    float after[kPairs][2];
    for (int k = 0; k < kPairs; ++k) {
        before[k][0] = params.get_float(key(_colorcorrection::m_ex_name, k));
        before[k][1] = params.get_float(key(_colorcorrection::m_fx_name, k));
        after[k][0] = params.get_float(key(_colorcorrection::m_exn_name, k));
        after[k][1] = params.get_float(key(_colorcorrection::m_fxn_name, k));
    }
    // The dialog writes each pair's target first; the transformation takes
    // the source under eK, fK.
    for (int k = 0; k < kPairs; ++k) {
        const ef source = chromaHue(after[k][0], after[k][1]);
        const ef target = chromaHue(before[k][0], before[k][1]);
        params.set_float(key(_colorcorrection::m_ex_name, k), source.e);
        params.set_float(key(_colorcorrection::m_fx_name, k), source.f);
        params.set_float(key(_colorcorrection::m_exn_name, k), target.e);
        params.set_float(key(_colorcorrection::m_fxn_name, k), target.f);
    }
    step.set_parameters(params);
}

void _recipe_item::convertWhiteBalance(_operation_lib& step) {
    _config_params params = step.get_parameters();
    // The name addName stored in convert, so this must run after addName.
    const QString name = takeName(params);
    const std::string dste = getStr(name, _wb_params::m_dste.name);
    const std::string dstf = getStr(name, _wb_params::m_dstf.name);
    const std::string srce = getStr(name, _wb_params::m_srce.name);
    const std::string srcf = getStr(name, _wb_params::m_srcf.name);
    const float dc = params.get_float(dste), dh = params.get_float(dstf);
    const float sc = params.get_float(srce), sh = params.get_float(srcf);
    // Both colours go from chroma percent and hue degrees to e and f, written back under the same
    // keys.
    const ef destination = chromaHue(dc, dh);
    const ef source = chromaHue(sc, sh);
    params.set_float(dste, destination.e);
    params.set_float(dstf, destination.f);
    params.set_float(srce, source.e);
    params.set_float(srcf, source.f);
    step.set_parameters(params);
}

void _recipe_item::convertVeilingGlare(_operation_lib& step) {
    _config_params params = step.get_parameters();
    // A step without the old EV key is taken as already in the new form.
    if (!params.has_float(keys::glare_ev)) return;
    const std::string whiteKey = step_key(_bleaching_absolute::m_name, _bleaching_absolute::m_white.name);
    const float ev = params.get_float(keys::glare_ev);
    if (params.has_float(keys::glare_amount)) {
        const float amount = params.get_float(keys::glare_amount);
        const float white = _doraravovoz::instance()->get_monitor_brightness();
        params.erase(keys::glare_ev);
        params.erase(keys::glare_amount);
        // white = amount × monitor brightness × 2^ev / 100: amount 50, brightness 100 and ev 1
        // give 100.
        params.set_float(whiteKey, amount * (white * std::pow(2.f, ev)) / 100.f);
    } else {
        params.erase(keys::glare_ev);
        // Without an amount, the EV value itself becomes the white value.
        params.set_float(whiteKey, ev);
    }
    step.set_parameters(params);
}

void _recipe_item::convertContrast(_operation_lib& step) {
    _config_params params = step.get_parameters();
    const std::string key = step_key(_contrast::m_name, _contrast::m_Binvariant.name);
    // A recorded value is kept; only a missing one gets the default.
    if (params.count(key)) return;
    params.set_float(key, brightnessContrastOperation::kContrastBinvariant);
    step.set_parameters(params);
}

void _recipe_item::convertLocalContrast(_operation_lib& step, int width, int height) {
    _config_params params = step.get_parameters();
    const QString name = takeName(params);
    const std::string radiusKey = getStr(name, _local_contrast_base::m_radius.name);
    // The recorded radius is a percent, held by heldRadiusPercent before use.
    const float r = static_cast<float>(heldRadiusPercent(params.get_float(radiusKey)));
    const int s = params.get_int(getStr(name, keys::halo_slider));
    const float g = params.get_float(getStr(name, _local_contrast_base::m_gamma.name));

    // Slider positions 1 to 3 mean halo reduction; any other value skips the mask parameters and
    // the minimum radius.
    const bool halo = s >= 1 && s <= 3;
    if (halo) {
        const haloMaskParams mask = haloMask<float>(s, g);
        params.set_float(getStr(name, _local_contrast3::m_maskthreshold.name), mask.maskthreshold);
        params.set_float(getStr(name, _local_contrast3::m_gridradius.name), mask.gridradius);
    }
    // Percent of the shorter side, in single precision as recorded.
    const float p = r * 0.01f;
    // A held percent of 2 on a 4000 by 3000 image gives 60 pixels.
    int pixels = toInt(static_cast<float>(std::min(width, height)) * p);
    // With halo reduction the radius is never below kHaloMinimumRadius.
    if (halo) pixels = std::max(pixels, static_cast<int>(kHaloMinimumRadius));
    params.set_int(radiusKey, pixels);
    step.set_parameters(params);
}

void _recipe_item::convertShadowHighlight(_operation_lib& step, int width, int height, QObject* parent) {
    // Each call makes a new shadowHighlightOperationRecipe with `parent` to do the work.
    shadowHighlightOperationRecipe(parent).convert(step, width, height);
}
