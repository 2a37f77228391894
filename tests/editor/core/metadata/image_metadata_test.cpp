// Copying the format blocks of image metadata.

#include "core/metadata/image_metadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/document/historic_image.h"
#include "editor/support/editing_fixture.h"
#include "support/temp_folder.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace {

using vov::image::_internal_image_meta;
using vov::image::_meta_collection;

// Builds a collection of int tags from name and value pairs; two collections built from the same
// pairs compare equal.
_meta_collection block(std::initializer_list<std::pair<const char*, int>> tags) {
    _meta_collection c;
    for (const auto& [name, value] : tags)
        c.put_tag(name, vov::image::_meta_tag_write_int::create_tag(value));
    return c;
}

// After set_meta the destination holds exactly the source's blocks: blocks only in the destination
// ("Make", "Operations History") are gone, and an empty source empties the destination.
TEST(ImageMetadata, TheDestinationEndsWithExactlyTheSourcesBlocks) {
    struct Case {
        const char* name;
        std::map<std::string, _meta_collection> src, dst;
    };
    const Case cases[] = {
        {"no blocks in the source", {}, {{"EXIF", block({{"ISO", 100}})}}},
        {"blocks replace and join",
         {{"EXIF", block({{"ISO", 200}})}, {"LibRaw", block({{"Shutter", 3}})}},
         {{"EXIF", block({{"ISO", 100}, {"Make", 1}})}, {"Operations History", block({{"n", 2}})}}},
        {"into an empty destination", {{"EXIF", block({{"ISO", 400}})}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Different sizes and B0 values, so the checks below show width, B0 and the DPI tag are
        // not copied.
        _internal_image_meta src(4, 3, 0.5f), dst(8, 6, 0.25f);
        src.get_format_blocks() = c.src;
        dst.get_format_blocks() = c.dst;
        dst.put_tag("DPI", vov::image::_meta_tag_write_float::create_tag(300.f));
        EXPECT_TRUE(_image_metadata::set_meta(src, &dst));
        EXPECT_EQ(dst.get_format_blocks(), c.src);
        // The destination's own tags stay.
        EXPECT_EQ(dst.get_width(), 8);
        EXPECT_EQ(vov::image::_meta_tag_read_float::get(dst.get_tag(vov::image::get_meta_B0())),
                  0.25f);
        EXPECT_EQ(dst.count("DPI"), 1u);
        // The copies are the destination's own.
        src.get_format_blocks().clear();
        // The source was cleared after the copy, yet the destination keeps its blocks: it holds
        // its own copies, not references.
        EXPECT_EQ(dst.get_format_blocks(), c.src);
    }
}

// Copying a metadata onto itself must keep the single EXIF block rather than clearing it.
TEST(ImageMetadata, CopyingOntoItselfKeepsTheBlocks) {
    _internal_image_meta meta(2, 2, 1.f);
    meta.get_format_blocks()["EXIF"] = block({{"ISO", 100}});
    EXPECT_TRUE(_image_metadata::set_meta(meta, meta));
    ASSERT_EQ(meta.get_format_blocks().size(), 1u);
    EXPECT_EQ(meta.get_format_blocks().at("EXIF"), block({{"ISO", 100}}));
}

class ImageMetadataOfStates : public vov_test::EditingTest {};

// set_meta accepts plain metadata, an internal image or a state as destination, and metadata or a
// state as source.
TEST_F(ImageMetadataOfStates, CopiesOnlyWhereBothImagesAreThere) {
    const auto tagged = vov_test::tagged_ramp(3, 2);
    const auto& blocks = tagged->get_meta().get_format_blocks();
    auto src = vov_test::state_of(*tagged);
    auto dst = vov_test::state_of(*vov_test::ramp_internal(3, 2));
    _internal_image_meta meta(1, 1, 1.f);
    vov::image::_internal_image image(new _internal_image_meta(1, 1, 1.f));

    EXPECT_TRUE(_image_metadata::set_meta(*src, &meta));
    EXPECT_EQ(meta.get_format_blocks(), blocks);
    EXPECT_TRUE(_image_metadata::set_meta(*src, &image));
    EXPECT_EQ(image.get_meta().get_format_blocks(), blocks);
    EXPECT_TRUE(_image_metadata::set_meta(*src, dst.get()));
    EXPECT_EQ(dst->get_internal_image()->get_meta().get_format_blocks(), blocks);
    // Cleared first so that only the next call can have put the blocks back.
    dst->get_internal_image()->get_meta().get_format_blocks().clear();
    EXPECT_TRUE(_image_metadata::set_meta(meta, dst.get()));
    EXPECT_EQ(dst->get_internal_image()->get_meta().get_format_blocks(), blocks);

    // Null destinations and swapped-out states copy nothing.
    EXPECT_FALSE(_image_metadata::set_meta(*src, static_cast<_historic_image*>(nullptr)));
    EXPECT_FALSE(
        _image_metadata::set_meta(*src, static_cast<vov::image::_internal_image*>(nullptr)));
    EXPECT_FALSE(_image_metadata::set_meta(meta, static_cast<_historic_image*>(nullptr)));
    // store followed by release_internal_image leaves the state without a resident image; as a
    // source it then returns false and leaves the destination untouched.
    src->store();
    src->release_internal_image();
    _internal_image_meta untouched(1, 1, 1.f);
    EXPECT_FALSE(_image_metadata::set_meta(*src, &untouched));
    EXPECT_TRUE(untouched.get_format_blocks().empty());
    // A swapped-out state as destination also gives false in this state-to-state overload.
    EXPECT_FALSE(_image_metadata::set_meta(*dst, src.get()));
}

TEST_F(ImageMetadataOfStates, ReadsAFilesMetadataIntoAState) {
    vov_test::TempFolder folder;
    auto tagged = vov_test::tagged_ramp(4, 4);
    const std::string path = folder.path() + "/tagged.vav";
    vov_test::save_image(*tagged, path, "vav");
    auto dst = vov_test::state_of(*vov_test::ramp_internal(4, 4));
    const std::wstring wpath = QString::fromStdString(path).toStdWString();

    // Reading from a saved vav file brings its EXIF block into the state's image.
    EXPECT_TRUE(_image_metadata::set_meta(wpath, dst.get()));
    EXPECT_EQ(dst->get_internal_image()->get_meta().get_format_blocks().count("EXIF"), 1u);
    // A null destination state returns false.
    EXPECT_FALSE(_image_metadata::set_meta(wpath, nullptr));

    struct Case {
        const char* name;
        std::wstring path;
    };
    const std::string text = folder.path() + "/note.vav";
    const std::string accented = folder.path() + "/\u00e9t\u00e9.vav";
    std::filesystem::copy_file(path, accented);
    std::ofstream(text) << "not an image";
    // Each is refused: a missing file, a text file with an image name, and a copy of a valid file
    // whose path holds characters outside ASCII.
    const Case refused[] = {
        {"missing", QString::fromStdString(folder.path() + "/missing.vav").toStdWString()},
        {"not an image", QString::fromStdString(text).toStdWString()},
        {"outside ASCII", QString::fromStdString(accented).toStdWString()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(_image_metadata::set_meta(c.path, dst.get()));
    }

    // A swapped-out state answers true and is left alone.
    dst->store();
    // Unlike the state-to-state overload, the path overload returns true for a swapped-out
    // destination and does not make it resident.
    dst->release_internal_image();
    EXPECT_TRUE(_image_metadata::set_meta(wpath, dst.get()));
    EXPECT_FALSE(dst->is_resident());
}

}  // namespace
