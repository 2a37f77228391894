/*
 * Checks how vov::io::register_drivers fills an input and an output driver pool: which formats
 * each pool holds, in what order and under which aliases, and how the build flag cuts both pools
 * down to the vav driver. Pools are reached through pool_of by the ids passed to register_drivers.
 * Each test uses ids of its own, because a second registration into the same pools throws. The
 * last tests go through vov::io::init and the process-wide g_ifactories and g_ofactories. They
 * check that repeated init calls change nothing and that unknown names and unknown content are
 * refused with fixed texts.
 */
#include "vivirovar/io/format_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/common_driver.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::common_driver::_common_driver;
using vov::common_driver::_common_pool;

// The formats of the library in registration order, with their aliases.
struct Expected {
    const char* name;
    std::set<std::string> aliases;
};
// bin appears only in the input table and meta only in the output table; the direction checks in
// the first test repeat that split by name.
const Expected kInputOrder[] = {
    {"vav", {}}, {"bmp", {}},      {"bin", {}}, {"jpeg", {"jpg"}},
    {"exr", {}}, {"pic", {"hdr"}}, {"raw", {}}, {"tiff", {"tif"}},
};
const Expected kOutputOrder[] = {
    {"vav", {}}, {"bmp", {}}, {"jpeg", {"jpg"}}, {"meta", {}}, {"exr", {}}, {"tiff", {"tif"}},
};

// Schema names of the pool's members, in the order members() yields them, so order as well as
// content is compared.
std::vector<std::string> names_in(const _common_pool& pool) {
    std::vector<std::string> names;
    for (const auto* member : pool.members()) names.push_back(member->get_schema().name());
    return names;
}

// The pool holds the drivers of the table, each one, in its order.
template <std::size_t N>
void expect_in_table_order(const _common_pool& pool, const Expected (&table)[N]) {
    std::vector<std::string> expected;
    for (const auto& row : table) expected.push_back(row.name);
    // ASSERT stops the helper on any mismatch of names or count, so the loop below can index
    // table[next] without running past N.
    ASSERT_EQ(names_in(pool), expected);
    std::size_t next = 0;
    for (const auto* member : pool.members()) {
        const auto schema = member->get_schema();
        SCOPED_TRACE(schema.name());
        EXPECT_EQ(schema.aliases(), table[next].aliases);
        // Every key finds the member itself.
        EXPECT_EQ(pool.find_subdriver(schema.name()), member);
        // Each alias must resolve to the very member the name does, e.g. both "jpeg" and "jpg" to
        // the same JPEG driver object.
        for (const auto& alias : table[next].aliases) EXPECT_EQ(pool.find_subdriver(alias), member);
        ++next;
    }
}

// A pool of a test's own, so that the process-wide pools stay untouched.
_common_pool& pool_of(const std::string& id) {
    // A minimal driver whose only override is driver_id; its pool() is the one filled under that
    // id, e.g. by register_drivers for "test_formats_in".
    struct Named : _common_driver {
        explicit Named(std::string id) : id_(std::move(id)) {}
        std::string driver_id() const override { return id_; }
        std::string id_;
    };
    return *Named(id).pool();
}

TEST(FormatDrivers, RegisterInTheTableOrderWithTheirAliases) {
    // false asks for the full set of formats; the plugin test passes true and gets vav alone.
    vov::io::register_drivers("test_formats_in", "test_formats_out", false);
    const _common_pool& in = pool_of("test_formats_in");
    const _common_pool& out = pool_of("test_formats_out");

    expect_in_table_order(in, kInputOrder);
    expect_in_table_order(out, kOutputOrder);

    // The drivers that exist, by direction: a dump is only read, metadata
    // only written.
    const auto inputs = names_in(in), outputs = names_in(out);
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), "bin"), inputs.end());
    EXPECT_EQ(std::find(inputs.begin(), inputs.end(), "meta"), inputs.end());
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), "meta"), outputs.end());
    EXPECT_EQ(std::find(outputs.begin(), outputs.end(), "bin"), outputs.end());

    // Each pool holds only its own direction.
    for (const auto* m : in.members())
        EXPECT_NE(dynamic_cast<const vov::io::_input_factory_itf*>(m), nullptr);
    for (const auto* m : out.members())
        EXPECT_NE(dynamic_cast<const vov::io::_output_factory_itf*>(m), nullptr);
}

TEST(FormatDrivers, PluginBuildRegistersOnlyTheVavDrivers) {
    vov::io::register_drivers("test_plugin_in", "test_plugin_out", true);
    for (const char* id : {"test_plugin_in", "test_plugin_out"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(names_in(pool_of(id)), std::vector<std::string>{"vav"});
    }
}

TEST(FormatDrivers, ASecondRegistrationIntoTheSamePoolsClashes) {
    vov::io::register_drivers("test_twice_in", "test_twice_out", false);
    const auto before = names_in(pool_of("test_twice_in"));
    // The throw comes before anything is added: the names read afterwards equal those of the first
    // call.
    EXPECT_THROW(vov::io::register_drivers("test_twice_in", "test_twice_out", false),
                 vov::_brxerror_logic);
    EXPECT_EQ(names_in(pool_of("test_twice_in")), before);
}

TEST(FormatDrivers, InitRegistersOncePerProcess) {
    vov::io::init();
    const auto inputs = names_in(*vov::io::g_ifactories.pool());
    const auto outputs = names_in(*vov::io::g_ofactories.pool());
    // init guards itself, so later calls neither throw nor add or replace drivers in the global
    // pools.
    EXPECT_NO_THROW(vov::io::init());
    EXPECT_NO_THROW(vov::io::init());
    EXPECT_EQ(names_in(*vov::io::g_ifactories.pool()), inputs);
    EXPECT_EQ(names_in(*vov::io::g_ofactories.pool()), outputs);

    // The drivers of the first call still open streams.
    std::istringstream dump("3210\n1 1\n0\n");
    std::unique_ptr<vov::io::_input_file_itf> file(vov::io::g_ifactories.create_named("bin", dump));
    EXPECT_EQ(file->name(), "bin");
}

TEST(FormatDrivers, UnknownNamesAreRefusedWithTheFrameworksText) {
    vov::io::init();
    std::istringstream in("3210");
    try {
        vov::io::g_ifactories.create_named("gif", in);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Illegal input format 'gif' specified");
    }
    // Content that no format accepts runs through the whole probe.
    std::istringstream gif("GIF89a\x01\0\x01\0");
    try {
        // create_any tries every registered input format on the content; the delete only matters
        // if one accepts, so nothing leaks before ADD_FAILURE.
        delete vov::io::g_ifactories.create_any(gif);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Input file is of unknown format");
    }
    const vov::image::_internal_image_meta meta(1, 1, 0.5f);
    try {
        vov::io::g_ofactories.create_named("gif", meta, false);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Illegal output format specified: 'gif'");
    }
}

}  // namespace
