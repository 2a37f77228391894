// Copying the format blocks of image metadata.

#include "core/image_metadata.h"

#include <gtest/gtest.h>

#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace {

using vov::image::_internal_image_meta;
using vov::image::_meta_collection;

// Builds a collection holding one int tag per pair; two calls with the same pairs are expected to
// compare equal, as the self-copy test relies on.
_meta_collection block(std::initializer_list<std::pair<const char*, int>> tags) {
    _meta_collection c;
    for (const auto& [name, value] : tags)
        c.put_tag(name, vov::image::_meta_tag_write_int::create_tag(value));
    return c;
}

TEST(ImageMetadata, TheDestinationEndsWithExactlyTheSourcesBlocks) {
    struct Case {
        const char* name;
        std::map<std::string, _meta_collection> src, dst;
    };
    // Each case expects dst's blocks to be replaced, not merged. In the first case dst ends with
    // no blocks; in the second, EXIF loses Make and Operations History is dropped.
    const Case cases[] = {
        {"no blocks in the source", {}, {{"EXIF", block({{"ISO", 100}})}}},
        {"blocks replace and join",
         {{"EXIF", block({{"ISO", 200}})}, {"LibRaw", block({{"Shutter", 3}})}},
         {{"EXIF", block({{"ISO", 100}, {"Make", 1}})}, {"Operations History", block({{"n", 2}})}}},
        {"into an empty destination", {{"EXIF", block({{"ISO", 400}})}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _internal_image_meta src(4, 3, 0.5f), dst(8, 6, 0.25f);
        src.get_format_blocks() = c.src;
        dst.get_format_blocks() = c.dst;
        dst.put_tag("DPI", vov::image::_meta_tag_write_float::create_tag(300.f));
        // Here the destination is passed by pointer; the self-copy test below passes the same
        // object twice.
        EXPECT_TRUE(_image_metadata::set_meta(src, &dst));
        EXPECT_EQ(dst.get_format_blocks(), c.src);
        // The destination's own tags stay.
        EXPECT_EQ(dst.get_width(), 8);
        EXPECT_EQ(vov::image::_meta_tag_read_float::get(dst.get_tag(vov::image::get_meta_B0())),
                  0.25f);
        EXPECT_EQ(dst.count("DPI"), 1u);
        // The copies are the destination's own.
        src.get_format_blocks().clear();
        EXPECT_EQ(dst.get_format_blocks(), c.src);
    }
}

TEST(ImageMetadata, CopyingOntoItselfKeepsTheBlocks) {
    _internal_image_meta meta(2, 2, 1.f);
    meta.get_format_blocks()["EXIF"] = block({{"ISO", 100}});
    // Source and destination are one object, and the single EXIF block must survive the copy.
    EXPECT_TRUE(_image_metadata::set_meta(meta, meta));
    ASSERT_EQ(meta.get_format_blocks().size(), 1u);
    EXPECT_EQ(meta.get_format_blocks().at("EXIF"), block({{"ISO", 100}}));
}

}  // namespace
