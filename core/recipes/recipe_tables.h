#pragma once
// The recipe translation tables: for each application version whose recipe
// vocabulary changed ("2.0.0", "2.11.0", "2.12.0"), the meaning of every
// operation name that the operation dialogs write into recipe lines.
//
//   const auto& table = vov::image::recipe_tables()["2.12.0"];
//   table["Tint"].get_name();               // "toning"
//   table["Tint"].get_parameters_order();   // "toning.e", "toning.f"
//
// Names match exactly, case and blanks included. The tables are what stored
// recipes mean, so they are data of their own and not derived from the
// library's current parameter declarations; a few keys ("width", "height",
// "percent", the halo sliders, the glare's "ev" and "amount") are for the
// recipe adaptation only and no transformation declares them.

#include <QMap>
#include <QString>

#include "core/operations/halo_reduction.h"
#include "core/recipes/recipe_translator_item.h"

namespace vov::image {

using recipe_table = QMap<QString, _recipe_translator_item>;

// The keys that only recipes carry: the recorded image's size of a crop, the
// unit of a resize ("%" for percent), the glare's exposure and amount, and
// the halo slider of the local steps (after their transformation's name).
namespace recipe_keys {
inline constexpr const char* width = "width";
inline constexpr const char* height = "height";
inline constexpr const char* percent = "percent";
inline constexpr const char* glare_ev = "bleaching-absolute.ev";
inline constexpr const char* glare_amount = "bleaching-absolute.amount";
inline constexpr const char* halo_slider = kHaloSliderKey;
}  // namespace recipe_keys

// The tables by version, built once on the first call (safe from any
// thread) and read-only afterwards.
const QMap<QString, recipe_table>& recipe_tables();

}  // namespace vov::image
