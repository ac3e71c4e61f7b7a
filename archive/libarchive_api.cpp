#include "archive/libarchive_api.h"

#include <dlfcn.h>

#include "archive/printable_fault.h"
#include "archive/time_zone.h"

namespace vornis {
namespace {

// The version of the library's interface the headers describe.
constexpr const char* LibraryName = "libarchive.so.13";

struct Loaded {
  LibArchiveApi Api;
  bool Ok = false;
  std::string Error;
};

Loaded Load() {
  Loaded l;
  // libarchive turns every zip member's DOS time into a time_t with mktime: the zone is read
  // once for the run.
  PinLocalTimeZone();
  void* lib = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = ::dlerror();
    l.Error = "cannot load " + std::string(LibraryName) +
              (why != nullptr ? " (" + PrintableFault(why) + ")" : std::string());
    return l;
  }
  // Kept loaded for the rest of the run.
#define VORNIS_LIBARCHIVE_RESOLVE(name)                                  \
  l.Api.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name)); \
  if (l.Api.name == nullptr) {                                           \
    l.Error = std::string(LibraryName) + " lacks " #name;                \
    return l;                                                            \
  }
  VORNIS_LIBARCHIVE_FUNCTIONS(VORNIS_LIBARCHIVE_RESOLVE)
#undef VORNIS_LIBARCHIVE_RESOLVE
  l.Ok = true;
  return l;
}

const Loaded& TheLibrary() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const LibArchiveApi* LibArchive() {
  return TheLibrary().Ok ? &TheLibrary().Api : nullptr;
}

const std::string& LibArchiveError() {
  return TheLibrary().Error;
}

}  // namespace vornis
