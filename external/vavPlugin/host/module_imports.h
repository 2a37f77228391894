#pragma once
// A loaded module's imports of a function, pointed elsewhere: every entry of
// the module's global offset table bound to the named function (its calls
// and the addresses it takes alike) is rewritten to the replacement, while
// the rest of the process keeps the original. The stand-in host takes the
// plug-in's own heap this way.
//
//   void* module = dlopen("VAV.so", RTLD_NOW | RTLD_LOCAL);
//   auto* original = reinterpret_cast<void* (*)(std::size_t)>(dlsym(RTLD_DEFAULT, "malloc"));
//   redirect_imports(module, "malloc", reinterpret_cast<void*>(&counted_malloc));

namespace vav_host {

// The number of entries rewritten (0 when the module does not import the
// function); -1 when the module's tables cannot be read or written.
int redirect_imports(void* module, const char* name, void* replacement);

}  // namespace vav_host
