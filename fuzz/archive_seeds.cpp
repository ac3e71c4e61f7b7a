// Writes the archive fuzzer's seeds into a folder: small archives of each kind the reader
// takes, holding fixture images, made with libarchive's writer.
//   vornis_archive_seeds DIR

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkimage/image_builder.h"

namespace {

struct Member {
  const char* Path;
  std::vector<std::uint8_t> Bytes;
};

bool Write(const std::string& file, const char* format, const char* filter, const char* options,
           const std::vector<Member>& members) {
  struct archive* a = archive_write_new();
  bool ok = archive_write_set_format_by_name(a, format) == ARCHIVE_OK &&
            (filter == nullptr || archive_write_add_filter_by_name(a, filter) == ARCHIVE_OK) &&
            (options == nullptr || archive_write_set_options(a, options) == ARCHIVE_OK) &&
            (options == nullptr || std::string(options).find("encryption") == std::string::npos ||
             archive_write_set_passphrase(a, "seed") == ARCHIVE_OK) &&
            archive_write_open_filename(a, file.c_str()) == ARCHIVE_OK;
  for (const Member& m : members) {
    if (!ok) break;
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.Path);
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(m.Bytes.size()));
    ok = archive_write_header(a, e) == ARCHIVE_OK &&
         archive_write_data(a, m.Bytes.data(), m.Bytes.size()) ==
             static_cast<la_ssize_t>(m.Bytes.size());
    archive_entry_free(e);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  if (!ok) std::fprintf(stderr, "vornis_archive_seeds: %s not written\n", file.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vornis_archive_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  using vornis::CartMapping;
  namespace mk = vornis::mkimage;
  mk::ImageRecipe small;
  small.Size = 0x8000 + 512;
  small.CopierHeader = true;
  const std::vector<Member> images = {
      {"GAME.SMC", mk::ImageBytes(small)},
      {"../hi/x.sfc", mk::ImageBytes(mk::RealImage(CartMapping::HiROM, 1, false))},
      {"notes.txt", {'h', 'i', '\n'}},
  };
  const std::vector<Member> one = {images[0]};
  bool ok = true;
  ok = Write(dir + "/seed-zip", "zip", nullptr, nullptr, images) && ok;
  ok = Write(dir + "/seed-zip-stored", "zip", nullptr, "zip:compression=store", images) && ok;
  ok = Write(dir + "/seed-zip-locked", "zip", nullptr, "zip:encryption=zipcrypt", one) && ok;
  ok = Write(dir + "/seed-7z", "7zip", nullptr, nullptr, images) && ok;
  ok = Write(dir + "/seed-tar", "pax", nullptr, nullptr, one) && ok;
  ok = Write(dir + "/seed-tgz", "pax", "gzip", nullptr, images) && ok;
  ok = Write(dir + "/seed-gz", "raw", "gzip", nullptr, one) && ok;
  return ok ? 0 : 1;
}
