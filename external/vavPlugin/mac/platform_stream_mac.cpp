// Stream hooks around the host's file on platforms whose host keeps the
// file in a state of its own during a save; here the host's file is a plain
// descriptor, so they have nothing to do.

#include "platform_stream.h"

namespace vov::velmora {

void close_photoshop_ofstream(FormatRecord&) {}
void restore_photoshop_ofstream(FormatRecord&) {}

}  // namespace vov::velmora
