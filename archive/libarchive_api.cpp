#include "archive/libarchive_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "archive/entry_facts.h"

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
  // libarchive turns every zip member's DOS time into a time_t with mktime, and with TZ unset
  // the C library looks at /etc/localtime again on every call: two file-system lookups per
  // member, most of the time it takes to list a large archive. Naming that same file in TZ
  // keeps the zone and lets the library read it once. Set here, before any archive is read
  // and while no other thread runs; a TZ the user set is left as it is.
  if (std::getenv("TZ") == nullptr && ::access("/etc/localtime", R_OK) == 0)
    ::setenv("TZ", ":/etc/localtime", 0);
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
