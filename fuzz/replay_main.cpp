// The entry point of a fuzz target built without libFuzzer (the test
// build): runs the target once on the empty input, then on every file named
// on the command line and every file directly inside a folder named there,
// in name order, and ends with 0 when every one could be read, every folder
// held at least one, and none made it stop. Arguments that start with "-" are libFuzzer's options (a target
// may add its own in LLVMFuzzerInitialize) and are passed over. The
// ordinary build keeps each target compiling and runs its seeds under the
// sanitizers:
//
//   fuzz_seeds_jpeg_input_fuzz <build>/fuzz/seeds/jpeg_input_fuzz

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Defined by the targets that set something up once.
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool run_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of its own, so that the sanitizers see the input's end.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    static const std::uint8_t empty[1] = {};
    LLVMFuzzerTestOneInput(empty, 0);
    int runs = 1;
    bool read = true;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        const std::filesystem::path given(argv[i]);
        std::error_code error;
        if (!std::filesystem::is_directory(given, error)) {
            read = run_file(given) && read;
            ++runs;
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(given, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (error || files.empty()) {
            std::fprintf(stderr, "%s %s\n", error ? "cannot list" : "no inputs in", given.string().c_str());
            read = false;
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            read = run_file(file) && read;
            ++runs;
        }
    }
    std::printf("%d inputs run\n", runs);
    return read ? 0 : 1;
}
