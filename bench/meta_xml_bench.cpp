// Reading and writing the metadata XML of a large EXIF-like block: the time
// per tag must stay flat as the block grows (the reader walks the document
// once). Items are tags.

#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "picture_size.h"
#include "vivirovar/generic_meta.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::image;

// Throws from get_colorspace, so a run that asks for a colour space stops with an error; the
// benchmarks below only serialize and deserialize its format blocks, at the shared picture size.
class BenchMeta : public _generic_image_meta {
public:
    BenchMeta() : _generic_image_meta(vov_bench::kWidth, vov_bench::kHeight) {}
    const vov::color::_colorspace& get_colorspace() const override {
        throw vov::_brxerror_logic("no colour space", "", "bench", 0);
    }
};

// Serializes a meta whose EXIF block holds the given number of tags. Odd k holds three ints, for
// example Tag3 = {3, -3, 6}. Even k holds a string with '&', '<' and '>', for example Tag0 = "Make
// & model <0>", so the writer has characters to escape and the reader has them to restore.
std::string document(int tags) {
    BenchMeta meta;
    auto& exif = meta.get_format_blocks()["EXIF"];
    for (int k = 0; k < tags; ++k) {
        const std::string name = "Tag" + std::to_string(k);
        if (k % 2)
            exif.put_tag(name, _meta_tag_write_int::create_tag({k, -k, 2 * k}));
        else
            exif.put_tag(name, _meta_tag_write_string::create_tag(L"Make & model <" +
                                                                  std::to_wstring(k) + L">"));
    }
    std::ostringstream out;
    meta.serialize(out);
    return out.str();
}

void BM_ReadMetaXml(benchmark::State& state) {
    // The text is built before the loop, so only parsing is timed.
    const std::string text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each iteration parses into a fresh meta, so every run does the same work.
        BenchMeta meta;
        std::istringstream in(text);
        _generic_image_meta::deserialize(in, meta);
        benchmark::DoNotOptimize(meta.get_format_blocks().size());
    }
    // Items are tags and bytes are the XML text. The N set below lets Complexity() fit the time
    // against the tag count, where a flat time per tag shows as linear.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
// Multiplier 8 from 512 gives 512, 4096, 32768 and 262144 tags.
BENCHMARK(BM_ReadMetaXml)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

void BM_WriteMetaXml(benchmark::State& state) {
    // The meta is filled once, outside the timing, by parsing the generated text, so the loop
    // times serialize alone.
    BenchMeta meta;
    const std::string text = document(static_cast<int>(state.range(0)));
    std::istringstream in(text);
    _generic_image_meta::deserialize(in, meta);
    for (auto _ : state) {
        std::ostringstream out;
        meta.serialize(out);
        // The string copy made by str() falls inside the timing.
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteMetaXml)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

}  // namespace

BENCHMARK_MAIN();
