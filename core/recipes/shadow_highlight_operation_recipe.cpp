/*
 * Converts a shadow-highlight step read from a recipe into parameters fit for one image. convert
 * reads the transformation name stored under "name" and removes that key. It builds the keys
 * "<name>.<Binvariant>" and "<name>.<radius>" and overwrites both values in place. It then writes
 * the whole map back into the step.
 */
#include "core/recipes/shadow_highlight_operation_recipe.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/operations/halo_reduction.h"
#include "vivirovar/transform/ShadowHighlight.h"

namespace {
using vov::transformation::_shadow_highlight_base;
constexpr const char* kName = "name";
}  // namespace

shadowHighlightOperationRecipe::shadowHighlightOperationRecipe(QObject* owner)
    : shadowHighlightOperation(owner, e_operation_type::OT_SHADOW_HIGHLIGHT) {}

shadowHighlightOperationRecipe::~shadowHighlightOperationRecipe() = default;

void shadowHighlightOperationRecipe::convert(_operation_lib& step, int width, int height) const {
    vov::configuration::_config_params params = step.get_parameters();
    const std::string name = QString::fromStdWString(params.get_string(kName)).toStdString();
    // Erased from the copy before set_parameters, so the step written back no longer carries the
    // name key.
    params.erase(kName);
    const std::string binvariantKey = QString("%1.%2").arg(QString::fromStdString(name),
                                                            _shadow_highlight_base::m_Binvariant.name).toStdString();
    const std::string radiusKey =
        QString("%1.%2").arg(QString::fromStdString(name), _shadow_highlight_base::m_radius.name).toStdString();
    // The Binvariant uses the owner's B0 (from GetB0) and GetBmax, so the same recipe gives
    // different absolute values on different images.
    params.set_float(binvariantKey, binvariant(params.get_float(binvariantKey), GetB0(), GetBmax()));
    const double percent = heldRadiusPercent(params.get_float(radiusKey));
    // std::max raises any smaller pixel radius, such as 0.3, to 1.0 before it is stored as a
    // float.
    params.set_float(radiusKey, static_cast<float>(std::max(haloPixelRadius(percent, width, height, false), 1.0)));
    step.set_parameters(params);
}
