// The TIFF container against libtiff's tools and ImageMagick: files we write
// are listed by tiffdump with the same fields and opened by tiffinfo without
// a warning; files they write read back with the values tiffdump shows.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/temp_folder.h"
#include "tiff_test_support.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/iobase/wtifffile.h"

namespace {

namespace fs = std::filesystem;
using namespace vov::io::tiff;
using namespace vov::io::basic_types;
using namespace tiff_test;
using T = _tagbase;

// Runs a shell command; stdout and, when asked, stderr are collected.
using run_result = vov_test::command_result;
// run is the shared command runner; its result holds the exit status and the collected output.
constexpr auto run = &vov_test::run_command;

// Each test needs the libtiff command line tools and fails, rather than skipping, when one is
// absent.
class TiffLibtiff : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        for (const char* tool : {"tiffdump", "tiffinfo", "tiffcp"})
            ASSERT_TRUE(vov_test::have_tool(tool)) << tool << " missing";
    }

    std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

    vov_test::TempFolder folder_;
    // dir_ is initialised from folder_, so it must stay declared after folder_.
    const std::string dir_ = folder_.path();
};

// One field as tiffdump lists it.
struct dumped {
    // values keeps the raw text between tiffdump's angle brackets; count is the field's value
    // count.
    unsigned id;
    unsigned type;
    unsigned long count;
    std::string values;
};

// The directories of tiffdump's listing, in file order.
std::vector<std::vector<dumped>> tiffdump(const std::string& file) {
    // -m raises the number of values tiffdump prints per field so long arrays are listed in full.
    // stderr is merged so that errors land in the output shown on failure.
    const run_result r = run("tiffdump -m 1000000 '" + file + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::vector<dumped>> dirs;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Each "Directory " header opens a new list, and fields are added to the latest one.
        if (line.rfind("Directory ", 0) == 0) {
            dirs.emplace_back();
            continue;
        }
        // "<name> (<id>) <TYPE> (<code>) <count><<values>>"; unknown tags are
        // named by their decimal id and show the id in hex.
        std::string name, id, type, code;
        std::istringstream words(line);
        // Header lines and anything before the first directory do not parse as four words with a
        // parenthesised id, and are skipped.
        if (!(words >> name >> id >> type >> code) || dirs.empty() || id.size() < 3 || id.front() != '(')
            continue;
        std::string rest;
        std::getline(words, rest);
        const size_t open = rest.find('<');
        if (open == std::string::npos || rest.back() != '>') continue;
        // For example, "ImageWidth (256) LONG (4) 1<7>" gives id 256, type 4, count 1 and values
        // "7". For a tag tiffdump does not know, the name is the decimal id and the parenthesised
        // id is hex, so the name is parsed instead.
        const std::string idtext = id.rfind("(0x", 0) == 0 ? name : id.substr(1, id.size() - 2);
        // substr(1) drops the opening parenthesis, and stoul stops at the closing one.
        dirs.back().push_back({unsigned(std::stoul(idtext)), unsigned(std::stoul(code.substr(1))),
                               std::stoul(rest.substr(0, open)), rest.substr(open + 1, rest.size() - open - 2)});
    }
    return dirs;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    std::string word;
    while (in >> word) v.push_back(word.rfind("0x", 0) == 0 ? double(std::stoul(word, nullptr, 16)) : std::stod(word));
    return v;
}

// Flattens a tag's values to doubles by its type, so every numeric type can be compared with
// tiffdump's text. Any other type is read as raw bytes.
std::vector<double> values_of(const _tagbase& tag) {
    std::vector<double> v;
    switch (tag.get_type()) {
        case T::BYTE:
        case T::SHORT:
        case T::LONG:
            for (unsigned x : tag.get_unsigned()) v.push_back(x);
            break;
        case T::SBYTE:
        case T::SSHORT:
        case T::SLONG:
            for (int x : tag.get_signed()) v.push_back(x);
            break;
        case T::RATIONAL:
        case T::SRATIONAL:
            for (const auto& x : tag.get_rational()) v.push_back(double(x));
            break;
        case T::FLOAT:
        case T::DOUBLE:
            for (double x : tag.get_double()) v.push_back(x);
            break;
        default:
            for (unsigned char c : tag.get_undefined()) v.push_back(c);
    }
    return v;
}

// Compares our reading of a directory with tiffdump's listing of it.
void expect_same(const _ifd& ifd, const std::vector<dumped>& fields) {
    // The directory must hold exactly the listed fields, and each listed id must be present.
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(ifd->size(), fields.size());
    for (const dumped& d : fields) {
        SCOPED_TRACE("tag " + std::to_string(d.id));
        const auto it = ifd->find(d.id);
        ASSERT_NE(it, ifd->end());
        const _tagbase& tag = *it->second;
        // A tag of type OTHER is expected to appear in the file as UNDEFINED.
        const unsigned written_type = tag.get_type() == T::OTHER ? T::UNDEFINED : tag.get_type();
        EXPECT_EQ(written_type, d.type);
        EXPECT_EQ(tag.get_size(), d.count);
        if (tag.get_type() == T::ASCII) {
            std::string joined;
            // tiffdump prints each string terminator as the two characters backslash and zero, so
            // {"ab", "", "c"} must read ab\0\0c\0.
            for (const std::string& s : tag.get_string()) joined += s + "\\0";
            EXPECT_EQ(joined, d.values);
            continue;
        }
        const std::vector<double> ours = values_of(tag), theirs = numbers(d.values);
        ASSERT_EQ(ours.size(), theirs.size()) << d.values;
        for (size_t k = 0; k < ours.size(); ++k)
            EXPECT_NEAR(ours[k], theirs[k], 1e-5 * std::max(1.0, std::fabs(ours[k]))) << k;
    }
}

void save_file(_wtifffile& file, _endian_type order, const std::string& name) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    _writer w(out, order);
    file.save(w);
    out.close();
    // Checking the stream after close covers both the writes and the final flush.
    ASSERT_TRUE(out);
}

// A small RGB image with every field an ordinary TIFF reader knows.
void fill_image(_ifd& ifd, unsigned width, unsigned height, unsigned rows_per_strip) {
    ifd._add(uint_tag(tags::NewSubfileType, T::LONG, {0}));
    ifd._add(uint_tag(tags::ImageWidth, T::LONG, {width}));
    ifd._add(uint_tag(tags::ImageLength, T::LONG, {height}));
    ifd._add(uint_tag(tags::BitsPerSample, T::SHORT, {8, 8, 8}));
    ifd._add(uint_tag(tags::Compression, T::SHORT, {1}));
    ifd._add(uint_tag(tags::PhotometricInterpretation, T::SHORT, {2}));
    auto* text = new _tag_string(tags::ImageDescription, T::ASCII);
    text->get_string() = {"a test image"};
    ifd._add(text);
    ifd._add(uint_tag(tags::Orientation, T::SHORT, {1}));
    ifd._add(uint_tag(tags::SamplesPerPixel, T::SHORT, {3}));
    ifd._add(uint_tag(tags::RowsPerStrip, T::LONG, {rows_per_strip}));
    for (unsigned id : {tags::XResolution, tags::YResolution}) {
        auto* res = new _tag_rational(id, T::RATIONAL);
        res->get_rational() = {T::_rational(300, 1)};
        ifd._add(res);
    }
    ifd._add(uint_tag(tags::PlanarConfiguration, T::SHORT, {1}));
    ifd._add(uint_tag(tags::ResolutionUnit, T::SHORT, {2}));
    auto* offsets = add(ifd, new _tag_uint(tags::StripOffsets, T::LONG));
    auto* counts = add(ifd, new _tag_uint(tags::StripByteCounts, T::LONG));
    // The striped-data tag is built on the offsets and counts tags added just before it.
    auto* strips = add(ifd, new _tag_striped_data(*offsets, *counts));
    for (unsigned row = 0; row < height; row += rows_per_strip) {
        std::string strip;
        for (unsigned y = row; y < std::min(height, row + rows_per_strip); ++y)
            for (unsigned x = 0; x < width; ++x) strip += std::string{char(x * 20), char(y * 30), char(x + y)};
        strips->get_string().push_back(strip);
    }
}

// Private fields of every type.
void fill_private(_ifd& ifd) {
    // Private ids 50000 to 50009 hold one tag of each type. 1e300 fits only the DOUBLE tag, and
    // the empty middle string checks that empty ASCII entries keep their terminator.
    auto* sr = add(ifd, new _tag_rational(50000, T::SRATIONAL));
    sr->get_rational() = {T::_rational(-1, 3, 4), T::_rational(1, 2)};
    add(ifd, new _tag_double(50001, T::FLOAT))->get_double() = {0.1, -2.5};
    add(ifd, new _tag_double(50002, T::DOUBLE))->get_double() = {0.1, 1e300};
    add(ifd, new _tag_int(50003, T::SBYTE))->get_signed() = {-1, 5};
    add(ifd, new _tag_int(50004, T::SSHORT))->get_signed() = {-300};
    add(ifd, new _tag_int(50005, T::SLONG))->get_signed() = {-70000, 3};
    add(ifd, new _tag_undefined(50006, T::UNDEFINED))->get_undefined() = bytes({1, 2, 0xFF});
    add(ifd, new _tag_undefined(50007, T::OTHER))->get_undefined() = "abcdef";
    ifd._add(uint_tag(50008, T::BYTE, {1, 2, 3, 4, 5}));
    add(ifd, new _tag_string(50009, T::ASCII))->get_string() = {"ab", "", "c"};
}

TEST_F(TiffLibtiff, ToolsListWhatWeWrite) {
    // Two pages, 7 and 8 pixels wide, each five rows high in strips of two rows, written in both
    // byte orders.
    for (_endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
        SCOPED_TRACE(order);
        _wtifffile file;
        for (int page = 0; page < 2; ++page) {
            auto* ifd = new _ifd;
            file.get().push_back(ifd);
            fill_image(*ifd, 7 + page, 5, 2);
        }
        const std::string plain = path("plain.tif");
        save_file(file, order, plain);
        // The redirection order sends tiffinfo's stderr into the captured output and discards its
        // stdout, so the output holds only warnings and errors.
        const run_result info = run("tiffinfo '" + plain + "' 2>&1 >/dev/null");
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.out, "");  // no warning, no error

        // Pixels as libtiff decodes them.
        const run_result pixels = run("tiffcp -c none '" + plain + "' '" + path("copy.tif") + "' 2>&1");
        EXPECT_EQ(pixels.status, 0) << pixels.out;

        // The fields of both pages, private ones on the first.
        fill_private(*file.get()[0]);
        const std::string full = path("full.tif");
        // The offsets and counts left by the first save are emptied, so the second save of the
        // same directories starts from empty lists.
        for (auto* ifd : file.get()) {
            (*ifd)[tags::StripOffsets].get_unsigned().clear();
            (*ifd)[tags::StripByteCounts].get_unsigned().clear();
        }
        save_file(file, order, full);
        const auto dirs = tiffdump(full);
        // Private fields go only to the first page, so both directories are compared one by one.
        ASSERT_EQ(dirs.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            expect_same(*file.get()[k], dirs[k]);
        }
    }
}

// Copies a read directory into a new one for writing: ordinary tags as read,
// strips through a strip pseudo-tag, sub-IFD lists through a list pseudo-tag.
_ifd* rebuild(const _ifd& source, _reader& reader);

// Works together with rebuild: each directory of a sub-IFD list is rebuilt recursively with the
// same reader.
_ifdlist* rebuild_list(const _ifdlist& source, _reader& reader) {
    auto* list = new _ifdlist;
    for (const _ifd* ifd : source) list->push_back(rebuild(*ifd, reader));
    return list;
}

// Recreates a tag with the same id and type by copying its decoded values, not its raw bytes.
_tagbase* copy_tag(const _tagbase& t) {
    const unsigned id = t.get_id();
    const T::_tagtype type = t.get_type();
    switch (type) {
        case T::BYTE:
        case T::SHORT:
        case T::LONG: return uint_tag(id, type, t.get_unsigned());
        case T::SBYTE:
        case T::SSHORT:
        case T::SLONG: {
            auto* c = new _tag_int(id, type);
            c->get_signed() = t.get_signed();
            return c;
        }
        case T::RATIONAL:
        case T::SRATIONAL: {
            auto* c = new _tag_rational(id, type);
            c->get_rational() = t.get_rational();
            return c;
        }
        case T::FLOAT:
        case T::DOUBLE: {
            auto* c = new _tag_double(id, type);
            c->get_double() = t.get_double();
            return c;
        }
        case T::ASCII: {
            auto* c = new _tag_string(id, type);
            c->get_string() = t.get_string();
            return c;
        }
        default: {
            auto* c = new _tag_undefined(id, type);
            c->get_undefined() = t.get_undefined();
            return c;
        }
    }
}

_ifd* rebuild(const _ifd& source, _reader& reader) {
    auto* ifd = new _ifd;
    for (const auto& [id, tag] : *source) {
        // Strip data and sub-IFD lists are not copied as values here, because they are rebuilt
        // below through their pseudo-tags.
        if (id == tags::StripOffsets || id == tags::StripByteCounts || id == tags::SubIFDs) continue;
        ifd->_add(copy_tag(*tag));
    }
    if (source->count(tags::StripOffsets)) {
        // The strips are read from the file through the reader and then re-attached to fresh
        // offsets and counts tags.
        _tag_striped_data strips(reader, source);
        auto* offsets = add(*ifd, new _tag_uint(tags::StripOffsets, T::LONG));
        auto* counts = add(*ifd, new _tag_uint(tags::StripByteCounts, T::LONG));
        add(*ifd, new _tag_striped_data(*offsets, *counts))->get_string() = strips.get_string();
    }
    if (source->count(tags::SubIFDs)) {
        // read_ifdlists loads the lists into the read tag itself, hence the const_cast on the
        // source directory.
        _tagbase& holder_read = const_cast<_ifd&>(source).find_tag(tags::SubIFDs);
        holder_read.read_ifdlists(reader);
        auto* holder = add(*ifd, new _tag_uint(tags::SubIFDs, T::LONG));
        auto* lists = add(*ifd, new _tag_ifds(*holder));
        for (const _ifdlist* l : holder_read.get_ifdlists()) lists->get_ifdlists().push_back(rebuild_list(*l, reader));
    }
    return ifd;
}

// Reads a file from memory, rebuilds each top-level directory and writes the whole file again in
// the given byte order.
std::string rewrite(const std::string& bytes_in, _endian_type order) {
    std::istringstream in(bytes_in);
    _tifffile read(in);
    _wtifffile file;
    for (const _ifd* ifd : read.get()) file.get().push_back(rebuild(*ifd, read.get_reader()));
    std::stringstream out;
    _writer w(out, order);
    file.save(w);
    return out.str();
}

TEST_F(TiffLibtiff, WriteReadWriteIsByteIdentical) {
    for (_endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
        SCOPED_TRACE(order);
        _wtifffile file;
        // The file holds the image, the private fields, a sub-IFD with a 3x2 image, and a second
        // directory holding only a SHORT width.
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        fill_image(*ifd, 6, 4, 3);
        fill_private(*ifd);
        auto* holder = add(*ifd, new _tag_uint(tags::SubIFDs, T::LONG));
        auto* lists = add(*ifd, new _tag_ifds(*holder));
        auto* sub = new _ifdlist;
        lists->get_ifdlists().push_back(sub);
        sub->push_back(new _ifd);
        fill_image(*sub->back(), 3, 2, 1);
        auto* second = new _ifd;
        file.get().push_back(second);
        second->_add(uint_tag(tags::ImageWidth, T::SHORT, {1}));

        std::stringstream out;
        _writer w(out, order);
        file.save(w);
        const std::string first = out.str();
        const std::string again = rewrite(first, order);
        // The sizes are compared first for a readable failure; the contents are compared with
        // EXPECT_TRUE so binary data is not printed.
        EXPECT_EQ(again.size(), first.size());
        EXPECT_TRUE(again == first);
        // A second round trip must give the same bytes again.
        EXPECT_TRUE(rewrite(again, order) == first);
    }
}

TEST_F(TiffLibtiff, ReadsWhatLibtiffAndImageMagickWrite) {
    const std::string convert = vov_test::convert_tool();
    const std::string a = path("a.tif"), b = path("b.tif");
    struct Source {
        const char* name;
        std::string command;
    };
    // Three sources are made: 8-bit RGB in strips of five rows, 16-bit grey, and a two-page file.
    // Each is also copied by tiffcp into big-endian and little-endian forms.
    const Source sources[] = {
        {"rgb8", convert + " -size 23x17 gradient:red-blue -depth 8 -compress none -define tiff:rows-per-strip=5 '" + a + "'"},
        {"grey16", convert + " -size 9x4 gradient: -colorspace Gray -depth 16 -compress none '" + a + "'"},
        {"two pages", convert + " -size 5x5 xc:green -size 3x2 xc:white -depth 8 -compress none '" + a + "'"},
    };
    int compared = 0;
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        fs::remove(a);
        const run_result made = run(s.command + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.out;
        for (const char* flag : {"-B", "-L"}) {
            SCOPED_TRACE(flag);
            fs::remove(b);
            const run_result copied = run(std::string("tiffcp ") + flag + " '" + a + "' '" + b + "' 2>&1");
            ASSERT_EQ(copied.status, 0) << copied.out;
            for (const std::string& file : {a, b}) {
                SCOPED_TRACE(file);
                const auto dirs = tiffdump(file);
                std::ifstream in(file, std::ios::binary);
                _tifffile read(in);
                ASSERT_EQ(read.get().size(), dirs.size());
                for (size_t k = 0; k < dirs.size(); ++k) {
                    expect_same(*read.get()[k], dirs[k]);
                    _tag_striped_data strips(read.get_reader(), *read.get()[k]);
                    const auto& counts = (*read.get()[k])[tags::StripByteCounts].get_unsigned();
                    ASSERT_EQ(strips.get_string().size(), counts.size());
                    // Each strip read must be exactly as long as its byte count.
                    for (size_t j = 0; j < counts.size(); ++j) EXPECT_EQ(strips.get_string()[j].size(), counts[j]);
                }
            }
        }
        // The first page's 8-bit pixels, as ImageMagick decodes them.
        std::ifstream in(a, std::ios::binary);
        _tifffile read(in);
        const _ifd& first = *read.get()[0];
        // Only 8-bit, three-sample first pages are compared with ImageMagick's raw output, so the
        // 16-bit grey source is skipped; find_uint gives 1 when SamplesPerPixel is absent.
        if (first.find_uint(tags::SamplesPerPixel, 1) != 3 ||
            (*read.get()[0])[tags::BitsPerSample].get_unsigned() != std::vector<unsigned>{8, 8, 8})
            continue;
        // rgb:- writes the first page's raw 8-bit RGB bytes to stdout, and stderr is discarded.
        const run_result raw = run(convert + " '" + a + "[0]' -depth 8 rgb:- 2>/dev/null");
        std::string joined;
        const _tag_striped_data strips(read.get_reader(), first);
        for (const auto& strip : strips.get_string()) joined += strip;
        // The joined strips must cover the image exactly, for example 23 * 17 * 3 = 1173 bytes for
        // the rgb8 source.
        EXPECT_EQ(joined.size(), first.find_uint(tags::ImageWidth) * first.find_uint(tags::ImageLength) * 3);
        EXPECT_TRUE(joined == raw.out);
        ++compared;
    }
    EXPECT_EQ(compared, 2);  // rgb8 and the two-page file
}

}  // namespace
