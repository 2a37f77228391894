#include "vivirovar/io/raw_signature.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "vivirovar/iobase/tiff.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/tifffile.h"

namespace vov::io::raw_input {

namespace {

using namespace std::string_view_literals;

// The first bytes of the raw containers of their own, at their offsets.
struct _magic {
    std::size_t offset;
    std::string_view bytes;
};
constexpr _magic kOwnContainers[] = {
    {0, "FUJIFILM"sv},      // RAF
    {0, "IIRO"sv},          // ORF
    {0, "IIRS"sv},          // ORF
    {0, "MMOR"sv},          // ORF
    {0, "IIU\0"sv},         // RW2
    {6, "HEAPCCDR"sv},      // CRW
    {4, "ftypcrx "sv},      // CR3
    {0, "\0MRM"sv},         // MRW
    {0, "FOVb"sv},          // X3F
};
constexpr _magic kTiffHeaders[] = {{0, "II*\0"sv}, {0, "MM\0*"sv}};
constexpr _magic kCanonCr2{8, "CR"sv};

// PhotometricInterpretation of raw samples: a colour filter array, or
// linear raw data.
constexpr unsigned kCfa = 32803;
constexpr unsigned kLinearRaw = 34892;

bool holds_raw_samples(tiff::_ifd& ifd) {
    if (ifd->count(tiff::tags::DNGVersion)) return true;
    const unsigned photometric = ifd.find_uint(tiff::tags::PhotometricInterpretation, 0);
    return photometric == kCfa || photometric == kLinearRaw;
}

bool tiff_raw(std::istream& stream) {
    stream.clear();
    stream.seekg(0);
    tiff::_tifffile file(stream);
    for (tiff::_ifd* ifd : file.get()) {
        if (holds_raw_samples(*ifd)) return true;
        const auto sub = (*ifd)->find(tiff::tags::SubIFDs);
        if (sub == (*ifd)->end()) continue;
        sub->second->read_ifdlists(file.get_reader());
        for (const tiff::_ifdlist* list : sub->second->get_ifdlists())
            for (tiff::_ifd* inner : *list)
                if (holds_raw_samples(*inner)) return true;
    }
    return false;
}

}  // namespace

bool camera_raw_signature(std::istream& stream) {
    char head[16] = {};
    stream.clear();
    stream.seekg(0);
    stream.read(head, sizeof head);
    const std::size_t got = std::size_t(stream.gcount());
    const auto starts = [&](const _magic& m) {
        return got >= m.offset + m.bytes.size() && std::memcmp(head + m.offset, m.bytes.data(), m.bytes.size()) == 0;
    };
    for (const _magic& m : kOwnContainers)
        if (starts(m)) return true;
    if (!starts(kTiffHeaders[0]) && !starts(kTiffHeaders[1])) return false;
    if (starts(kCanonCr2)) return true;
    try {
        return tiff_raw(stream);
    } catch (const std::exception&) {
        // A TIFF container the reader refuses holds nothing it can tell.
        return false;
    }
}

}  // namespace vov::io::raw_input
