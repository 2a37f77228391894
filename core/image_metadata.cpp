/*
 * Copies every format block of one metadata object onto another, replacing the destination's
 * blocks as a whole.
 */
#include "core/image_metadata.h"

_image_metadata::~_image_metadata() = default;

void _image_metadata::_copy_meta(const vov::image::_generic_image_meta& src,
                                 vov::image::_generic_image_meta& dst) {
    if (&src == &dst) return;  // clearing first would lose the very blocks to copy
    auto& blocks = dst.get_format_blocks();
    // Clearing first drops any destination blocks the source lacks, so the result holds exactly
    // the source's blocks.
    blocks.clear();
    for (const auto& [name, block] : src.get_format_blocks())
        blocks[name] = block;
}

bool _image_metadata::set_meta(const vov::image::_generic_image_meta& src,
                               vov::image::_generic_image_meta& dst) {
    // Always true: the copy has no failure to report.
    _copy_meta(src, dst);
    return true;
}

bool _image_metadata::set_meta(const vov::image::_generic_image_meta& src,
                               vov::image::_generic_image_meta* dst) {
    _copy_meta(src, *dst);
    return true;
}
