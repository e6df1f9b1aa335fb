#pragma once
// Libraries the client loads on the first call into them rather than at
// start: a game that never decodes a TIFF or connects anywhere does not carry
// their pages. A file of forwards (network/NetworkLibraries.cpp,
// platform/host/MediaLibraries.cpp) defines each function the program calls
// with KITE_FORWARD; the client does not link those libraries.

namespace kite {

// The address of `name` in the library known to the loader as `soname`,
// which loads on first use. A library that cannot be loaded, or lacks the
// function, is a broken install (the loader would have refused to start the
// program before): the process ends with a line naming both.
void* loadOnUse(const char* soname, const char* name);

}  // namespace kite

// KITE_FORWARD(soname, return type, name, (parameters), (arguments)): defines
// `name` to call the library's own, looked up once. The name stands in
// parentheses so a checking macro of the same name does not expand.
#define KITE_FORWARD(soname, ret, name, params, args)                                  \
  extern "C" ret(name) params {                                                        \
    static const auto real = reinterpret_cast<decltype(&(name))>(kite::loadOnUse(soname, #name)); \
    return real args;                                                                  \
  }
