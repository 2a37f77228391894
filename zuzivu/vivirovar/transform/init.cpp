/*
 * Registers every transformation with the transform driver's pool. The registry holds one factory
 * per transformation class. init walks the registry in array order, makes one fresh object per
 * entry with new, and passes it under the id from get_transform_driver_id to register_subdriver.
 * The array order is the order in which the pool is filled, and the driver's schema follows that
 * order. A new transformation needs its header included here and one create entry.
 */
#include "vivirovar/transform/init.h"

#include "vivirovar/transform/Bleaching.h"
#include "vivirovar/transform/ChromaHue.h"
#include "vivirovar/transform/ColorCorrection.h"
#include "vivirovar/transform/Contrast.h"
#include "vivirovar/transform/Crop.h"
#include "vivirovar/transform/GamutMapping.h"
#include "vivirovar/transform/Keypoints.h"
#include "vivirovar/transform/LocalContrast.h"
#include "vivirovar/transform/Noise.h"
#include "vivirovar/transform/None.h"
#include "vivirovar/transform/Pipette.h"
#include "vivirovar/transform/Resize.h"
#include "vivirovar/transform/Rotate.h"
#include "vivirovar/transform/ShadowHighlight2.h"
#include "vivirovar/transform/Wand-contrast.h"
#include "vivirovar/transform/Wand-highlights.h"
#include "vivirovar/transform/Wand-shl.h"
#include "vivirovar/transform/WhiteBalance.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace vov::transformation {

namespace {

// Each instantiation is a plain function with the same signature, so all the classes fit in one
// constexpr array of pointers, and no object exists until init calls it.
template <class T>
common_driver::_common_subdriver* create() {
    return new T;
}

// Every transformation, in registration order: a new transformation is one
// row here.
constexpr common_driver::_common_subdriver* (*G_REGISTRY[])() = {
    create<_bleaching_absolute>,
    create<_bleaching_baverage>,
    create<_bleaching_relative>,
    create<_brightness>,
    create<_chroma>,
    create<_colorequalizer>,
    create<_hue>,
    create<_colorcorrection>,
    create<_contrast>,
    create<_crop>,
    create<_gamutclip>,
    create<_gamutmapping>,
    create<_keypoints>,
    create<_local_contrast>,
    create<_local_contrast2>,
    create<_local_contrast3>,
    create<_nr_brightness>,
    create<_nr_chromatic>,
    create<_nr_dark>,
    create<_none>,
    create<_whitepipette>,
    create<_graypipette>,
    create<_blackpipette>,
    create<_resize>,
    create<_rotate_arbitrary>,
    create<_rotate_cw>,
    create<_rotate_ccw>,
    create<_shadow_highlight>,
    create<_shadow_highlight2>,
    create<_shadow_highlight3>,
    create<_shadow_highlight21>,
    create<_shadow_highlight22>,
    create<_shadow_highlight23>,
    create<_toning>,
    create<_wand_contrast>,
    create<_wand_contrast2>,
    create<_wand_contrast3>,
    create<_wand_highlights>,
    create<_wand_shl>,
    create<_wand_shl2>,
    create<_wand_shl3>,
    create<_wb_bradford>,
    create<_wb_locus>,
};

}  // namespace

// Objects are made inside the loop one at a time, so an exception from register_subdriver leaves
// the later entries unmade.
void init() {
    // A refused registration ends start-up there: those before it stay.
    for (auto create_one : G_REGISTRY)
        common_driver::_common_driver::register_subdriver(get_transform_driver_id(), create_one());
}

}  // namespace vov::transformation
