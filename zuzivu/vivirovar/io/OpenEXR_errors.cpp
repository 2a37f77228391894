/*
 * Sets OpenEXR's header size limits once per process, and turns a caught std::exception into
 * _brxerror_runtime carrying its what() text.
 */
#include "vivirovar/io/OpenEXR_errors.h"

#include <mutex>

#include <OpenEXR/ImfHeader.h>

#include "zuzivu/throwif.h"

namespace vov::io::openexr {

void limit_sizes() {
    static std::once_flag once;
    // call_once also sets the limits just once when first calls race.
    std::call_once(once, [] {
        Imf::Header::setMaxImageSize(G_EXR_MAX_SIDE, G_EXR_MAX_SIDE);
        Imf::Header::setMaxTileSize(G_EXR_MAX_TILE, G_EXR_MAX_TILE);
    });
}

void rethrow_as_runtime(const char* source, int line, const std::exception& e) {
    brxthrowif_impl<_brxerror_runtime>(source, line, std::string(e.what()));
}

}  // namespace vov::io::openexr
