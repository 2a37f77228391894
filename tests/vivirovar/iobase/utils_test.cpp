/*
 * Tests the wide-string file helpers in vov::io::utils and the
 * _basic_zorifstream/_basic_zorofstream streams. It covers path splitting, directory listing,
 * rename and remove with their runtime errors and errno, and streams that report failure through
 * their state rather than by throwing. It also checks that names the current locale cannot encode
 * are refused. FileUtilsFolder gives each test a fresh temporary folder: wpath builds the wide
 * paths passed to the code under test, and npath builds the narrow paths used to check results
 * through std::filesystem and the support helpers. ZorFileNamesEnv expects an ASCII locale, while
 * the other folder tests rely on a UTF-8 one.
 */
#include "vivirovar/iobase/utils.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/zorerror.h"

namespace {

namespace fs = std::filesystem;
using namespace vov::io;
using vov::utils::_charconv;

// Trailing slashes are ignored and a name with no slash has dirname ".". A path under the root has
// an empty dirname, so "/x" splits into "" and "x". Only the last separator is dropped, so "a//b"
// keeps "a/" as its dirname.
TEST(FileUtils, DirnameAndBasename) {
    struct Case {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* base;
    };
    const Case cases[] = {
        {L"name", L".", L"name"},
        {L"/", L".", L""},
        {L"///", L".", L""},
        {L"", L".", L""},
        {L"a/b/", L"a", L"b"},
        {L"a/b", L"a", L"b"},
        {L"/x", L"", L"x"},
        {L"/x/", L"", L"x"},
        {L"a//b", L"a/", L"b"},
        {L"/usr/lib/libvov.a", L"/usr/lib", L"libvov.a"},
        {L"d\u00e9j\u00e0/\u6587\u4ef6.tif", L"d\u00e9j\u00e0", L"\u6587\u4ef6.tif"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE takes narrow text, so the wide path is converted to UTF-8 for the failure
        // message.
        SCOPED_TRACE(_charconv::wcs2utf8(c.path));
        EXPECT_EQ(utils::dirname(c.path), c.dir);
        EXPECT_EQ(utils::basename(c.path), c.base);
    }
}

class FileUtilsFolder : public testing::Test {
protected:
    // An empty path means the temporary folder could not be made, and every later path would be
    // wrong.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    // mbs2wcs decodes with the locale's multibyte encoding while npath keeps the raw bytes, so the
    // two name the same file only when the locale matches the bytes.
    std::wstring wpath(const std::wstring& name) const {
        return _charconv::mbs2wcs(dir_) + L"/" + name;
    }
    std::string npath(const std::string& name) const { return dir_ + "/" + name; }

    static void write(const std::string& name, const std::string& text) {
        vov_test::write_bytes(name, text);
    }
    static std::string read(const std::string& name) { return vov_test::read_file(name); }

    vov_test::TempFolder folder_;
    // This initializer reads folder_, so folder_ must stay declared above dir_.
    const std::string dir_ = folder_.path();
};

TEST_F(FileUtilsFolder, ListRenameRemove) {
    // The folder is fresh, so only the "." and ".." entries appear, which shows listdir reports
    // them. The names are sorted because listing order is not fixed.
    std::vector<std::wstring> names = utils::listdir(wpath(L""));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".", L".."}));
    // A missing directory yields an empty list rather than an exception.
    EXPECT_TRUE(utils::listdir(wpath(L"missing")).empty());

    write(npath("a"), "first");
    write(npath("b"), "second");
    // rename overwrites an existing target, so b ends up holding a's former contents.
    utils::rename(wpath(L"a"), wpath(L"b"));  // replaces b
    EXPECT_FALSE(fs::exists(npath("a")));
    EXPECT_EQ(read(npath("b")), "first");

    // a no longer exists, so this rename must throw. errno is still ENOENT after the catch, and
    // where() begins with the module prefix.
    try {
        utils::rename(wpath(L"a"), wpath(L"c"));
        ADD_FAILURE() << "renamed";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Renaming failed");
        EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/iobase/utils, ", 0), 0u);
        EXPECT_EQ(errno, ENOENT);
    }

    utils::remove(wpath(L"b"));
    EXPECT_FALSE(fs::exists(npath("b")));
    try {
        utils::remove(wpath(L"b"));
        ADD_FAILURE() << "removed";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Remove failed");
    }
    // remove also deletes an empty directory, not just files.
    fs::create_directory(npath("empty"));
    utils::remove(wpath(L"empty"));
    EXPECT_FALSE(fs::exists(npath("empty")));
}

TEST_F(FileUtilsFolder, Utf8NamesUnderAUtf8Locale) {
    // The name mixes accented Latin letters, CJK characters and a character outside the Basic
    // Multilingual Plane.
    const std::wstring name = L"\u00e9t\u00e9 \u6587\u4ef6 \U0001F4F7.tif";
    {
        _basic_zorofstream out(wpath(name), std::ios::binary);
        ASSERT_TRUE(out);
        out << "pixels";
        out.close();
        EXPECT_TRUE(out);
    }
    // Under a UTF-8 locale, the file written through the wide name exists at that name's UTF-8
    // bytes.
    EXPECT_EQ(read(npath(_charconv::wcs2utf8(name))), "pixels");
    const std::vector<std::wstring> names = utils::listdir(wpath(L""));
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());

    _basic_zorifstream in(wpath(name), std::ios::binary);
    ASSERT_TRUE(in);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "pixels");

    utils::rename(wpath(name), wpath(L"\u00fc.tif"));
    // The narrow check uses the UTF-8 bytes of the wide name given to rename.
    EXPECT_TRUE(fs::exists(npath("\xc3\xbc.tif")));
    utils::remove(wpath(L"\u00fc.tif"));
    EXPECT_FALSE(fs::exists(npath("\xc3\xbc.tif")));
}

TEST_F(FileUtilsFolder, StreamsReportFailureByState) {
    _basic_zorifstream missing(wpath(L"missing.tif"));
    // A missing input file sets failbit and leaves the stream closed, with no exception.
    EXPECT_TRUE(missing.fail());
    EXPECT_FALSE(missing.is_open());

    _basic_zorofstream nowhere(wpath(L"no/such/folder/x.tif"));
    EXPECT_TRUE(nowhere.fail());

    // Opened later; the output mode is added to whatever is asked.
    _basic_zorofstream later;
    EXPECT_FALSE(later.is_open());
    // Only binary is requested here, yet writing still works.
    later.open(wpath(L"later.bin"), std::ios::binary);
    ASSERT_TRUE(later);
    later << "abc";
    later.close();
    EXPECT_EQ(read(npath("later.bin")), "abc");

    // Truncating replaces the contents.
    _basic_zorofstream again(wpath(L"later.bin"), std::ios::trunc | std::ios::binary);
    again << "z";
    again.close();
    EXPECT_EQ(read(npath("later.bin")), "z");

    // A name with a NUL character would open a shorter name: refused.
    write(npath("cut"), "x");
    // The explicit length of 8 keeps the embedded NUL inside the wstring. A file named "cut"
    // exists, so a successful open would mean the name had been truncated.
    _basic_zorifstream cut(wpath(std::wstring(L"cut\0tail", 8)));
    EXPECT_TRUE(cut.fail());
}

TEST(FileUtils, ExecutablePath) {
    const std::wstring self = utils::get_executable_path();
    // The test binary must be named vov_tests and its path must be absolute.
    EXPECT_EQ(utils::basename(self), L"vov_tests");
    EXPECT_EQ(self.front(), L'/');
}

// Run under LC_ALL=C, whose encoding is ASCII.
class ZorFileNamesEnv : public FileUtilsFolder {};

TEST_F(ZorFileNamesEnv, NamesTheLocaleCannotEncodeAreRefused) {
    // This is a precondition: under the C locale a lossy wcs2mbs turns é into "?", and the test
    // stops if it does not.
    ASSERT_EQ(_charconv::wcs2mbs(L"\u00e9"), "?") << "not an ASCII locale";
    // A file whose name is what a lossy conversion would produce.
    write(npath("a?b"), "other file");

    // The open must fail rather than fall back to the existing "a?b".
    _basic_zorifstream in(wpath(L"a\u00e9b"));
    EXPECT_TRUE(in.fail());

    _basic_zorofstream out(wpath(L"a\u20acb"), std::ios::trunc | std::ios::binary);
    EXPECT_TRUE(out.fail());
    // Writing to the failed stream does nothing, which the final read of "a?b" confirms.
    out << "replaced";

    EXPECT_THROW(utils::remove(wpath(L"a\u00e9b")), vov::_brxerror_runtime);
    // The encoding failure leaves errno at EILSEQ.
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_THROW(utils::rename(wpath(L"a\u00e9b"), wpath(L"c")), vov::_brxerror_runtime);
    // An unencodable target name is refused just like an unencodable source.
    EXPECT_THROW(utils::rename(wpath(L"a?b"), wpath(L"\u00e9")), vov::_brxerror_runtime);
    EXPECT_EQ(read(npath("a?b")), "other file");

    try {
        zorfstream::wcs2mbs(L"caf\u00e9");
        ADD_FAILURE() << "converted";
    } catch (const vov::_brxerror_runtime& e) {
        // The message shows the offending name in UTF-8.
        EXPECT_STREQ(e.what(), "Can't encode file name 'caf\xc3\xa9' in the current locale");
    }
    // A literal "?" in a name the locale can encode passes through unchanged.
    EXPECT_EQ(zorfstream::wcs2mbs(L"plain?name"), "plain?name");

    // ASCII names still work.
    _basic_zorifstream plain(wpath(L"a?b"));
    EXPECT_TRUE(plain);
}

}  // namespace
