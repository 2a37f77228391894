#pragma once
// The camera values of a CRW file (a CIFF container, common_ciff.h) as the
// metadata block "CRW":
//
//   meta.get_format_blocks()["CRW"] = crw::read_meta(stream);   // from the stream's position
//
// The block holds "Description", "RecordID", "CapturedTime.TimeCount",
// "Maker", "Model", "OwnerName", "TargetAperture", "TargetExposureTime",
// "FNumber", "ExposureTime" and "ISO", each only when its record is there.
// Files of type "CCDR" are read from their image-properties heap, files of
// type "TIFP" from the root heap; other types fail with "Unknown/unsupported
// CIFF file", a "CCDR" file without that heap with "Not supported CRW file",
// and anything that is no CIFF container with the container's error.

#include <istream>

#include "vivirovar/meta_collection.h"

namespace vov::io::crw {

image::_meta_collection read_meta(std::istream& stream);

}  // namespace vov::io::crw
