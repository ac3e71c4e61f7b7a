// Writes the archive fuzzer's seeds into a folder: small archives of each kind the reader
// takes, holding fixture images, made with libarchive's writer, and zips written field by
// field in the layouts libarchive's writer never makes (zip64 records, data descriptors,
// MS-DOS attributes and names, time fields, a directory out of order).
//   vornis_archive_seeds DIR

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/zip_writer.h"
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

bool WriteFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(file.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "vornis_archive_seeds: %s not written\n", file.c_str());
  return ok;
}

bool WriteZips(const std::string& dir, const std::vector<Member>& images) {
  namespace t = vornis::test;
  t::ZipPlan plan;
  for (const Member& m : images) {
    t::ZipEntryPlan e;
    e.Name = m.Path;
    e.Data = m.Bytes;
    plan.Entries.push_back(e);
  }
  plan.Entries[0].Method = 8;
  plan.Entries[0].Flags = 8;
  plan.Entries[0].DataDescriptor = true;
  plan.Entries[1].Zip64 = true;
  plan.Entries[2].LocalExtra = t::ExtendedTime(1700000000);
  plan.Zip64End = true;
  plan.CentralOrder = {2, 0, 1};
  bool ok = WriteFile(dir + "/seed-zip64", t::MakeZip(plan));
  t::ZipPlan dos;
  t::ZipEntryPlan folder;
  folder.Name = "GAMES";
  folder.MadeBy = 0x0014;
  folder.Attributes = 0x10;
  dos.Entries.push_back(folder);
  t::ZipEntryPlan image;
  image.Name = "GAMES\\GAME.SMC";
  image.Data = images[0].Bytes;
  image.Method = 8;
  image.MadeBy = 0x0014;
  image.Attributes = 0x20;
  image.Needed = 20;
  image.Time = t::DosTime(1994, 3, 26, 2, 30, 0);
  dos.Entries.push_back(image);
  t::ZipEntryPlan marked;
  marked.Name = "caf\xc3\xa9.sfc";
  marked.Flags = 0x0800;
  marked.Data = {1, 2, 3};
  dos.Entries.push_back(marked);
  // From MS-DOS with "\": marked UTF-8, unmarked UTF-8, and code page 437 bytes.
  for (const auto& [name, flags] :
       {std::pair<const char*, std::uint16_t>{
            "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\xe3\x83\x9e.sfc", 0x0800},
        {"Pok\xc3\xa9mon\\x.sfc", 0},
        {"CAF\x82\\X.SMC", 0}}) {
    t::ZipEntryPlan named;
    named.Name = name;
    named.Flags = flags;
    named.Needed = 20;
    named.Data = {4, 5};
    dos.Entries.push_back(named);
  }
  ok = WriteFile(dir + "/seed-zip-dos", t::MakeZip(dos)) && ok;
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
  ok = WriteZips(dir, images) && ok;
  return ok ? 0 : 1;
}
