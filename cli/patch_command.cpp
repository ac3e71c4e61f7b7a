#include "cli/patch_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive_image/member_image.h"
#include "cli/messages.h"
#include "cli/patch_inputs.h"
#include "cli/printable.h"
#include "db/match.h"
#include "image_stream/match_bytes.h"
#include "patch/make_patch.h"
#include "patch/patch_files.h"
#include "patch/patch_folder.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::string Hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string ChecksumLine(const CartSoundness& cart) {
  if (!cart.HasHeader) return "    Checksum: no cartridge header (the image is too small)";
  return "    Checksum: " + Hex4(cart.Stored) + " (complement " + Hex4(cart.Complement) + ")" +
         (cart.Agrees ? ", right" : ", wrong: the image sums to " + Hex4(cart.Computed));
}

KnownAs KnownIn(DatabaseSet& databases, bool& read) {
  return [&databases, &read](std::span<const std::uint8_t> plain) -> std::optional<std::string> {
    const std::vector<Database>& all = databases.Databases();
    for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
    read = true;
    if (all.empty()) return std::nullopt;
    const auto match = MatchImageBytes(all, plain);
    if (!match) return std::nullopt;
    // Only ever shown: escaped as every name from outside.
    return PrintableName(match->Name);
  };
}

// What stops a write: the name taken (without --force), or the image itself.
std::string WriteError(const std::string& out, int error) {
  if (error == EEXIST) return PrintableName(out) + " exists; --force replaces it";
  return PrintableName(out) + ": " + std::strerror(error);
}

bool SameFile(const std::string& path, const FileIdentity& identity) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && IdentityOf(st) == identity;
}

int MakeOne(const PatchOptions& options) {
  if (options.Files.size() != 2 || options.Output.empty()) {
    PrintError("patch: --make-bps and --make-ips take ORIGINAL MODIFIED -o PATCH");
    return 2;
  }
  std::vector<PlainImage> images;
  for (const std::string& name : options.Files) {
    PatchInputFile read = ReadPatchInput(name, PatchInputRole::Image);
    if (!read.Error.empty()) {
      PrintFileError(name, read.Error);
      return 1;
    }
    const std::optional<CartInfoRecord> probed = ProbeBytes(read.Bytes);
    images.push_back(PlainImageOf(std::move(read.Bytes), probed ? &*probed : nullptr));
  }
  std::vector<std::uint8_t> patch;
  if (options.Make == MakePatchKind::Bps) {
    patch = MakeBps(images[0].Bytes, images[1].Bytes);
  } else if (auto fault = MakeIps(images[0].Bytes, images[1].Bytes, patch)) {
    PrintFileError(options.Files[1], fault->Reason);
    return 1;
  }
  if (const int error = WriteWholeFile(options.Output, patch, options.Apply.Force)) {
    PrintError(WriteError(options.Output, error));
    return 1;
  }
  PrintLine(PrintableName(options.Files[0]) + " + " + PrintableName(options.Files[1]) + " -> " +
            PrintableName(options.Output) + " (" +
            (options.Make == MakePatchKind::Bps ? "BPS" : "IPS") + ", " +
            std::to_string(patch.size()) + " bytes)");
  return 0;
}

}  // namespace

int RunPatch(const PatchOptions& options, DatabaseSet& databases) {
  if (options.Make != MakePatchKind::None) return MakeOne(options);
  const std::string& imageName = options.Files.front();
  PatchInputFile image = ReadPatchInput(imageName, PatchInputRole::Image);
  if (!image.Error.empty()) {
    PrintFileError(imageName, image.Error);
    return 1;
  }
  std::vector<PatchInputFile> patchFiles;
  std::vector<PatchInput> patches;
  for (std::size_t i = 1; i < options.Files.size(); ++i) {
    patchFiles.push_back(ReadPatchInput(options.Files[i], PatchInputRole::Patch));
    if (!patchFiles.back().Error.empty()) {
      PrintFileError(options.Files[i], patchFiles.back().Error);
      return 1;
    }
  }
  for (const PatchInputFile& file : patchFiles)
    patches.push_back(PatchInput{PrintableName(file.Shown), file.Bytes});

  if (options.Output.empty() && image.PlacedAs.empty()) {
    PrintFileError(image.Shown, std::string(NoBaseNameReason) + "; nothing written");
    return 1;
  }
  const std::string out = options.Output.empty() ? PatchedName(image.PlacedAs) : options.Output;
  if (SameFile(out, image.Identity)) {
    PrintFileError(image.Shown, "the result " + PrintableName(out) +
                                    " would be the image itself; nothing written");
    return 1;
  }
  const std::optional<CartInfoRecord> probed = ProbeBytes(image.Bytes);
  bool databasesRead = false;
  const KnownAs known = KnownIn(databases, databasesRead);
  PatchImageResult result =
      PatchImage(PlainImageOf(std::move(image.Bytes), probed ? &*probed : nullptr), patches,
                 options.Apply, known);
  if (!result) {
    PrintFileError(image.Shown, result.Error);
    return 1;
  }
  // Matched before the bytes go to the writer.
  const auto name = known(result->Image.Bytes);
  const FileBytes written = FileBytesOf(std::move(result->Image));
  if (!written.Error.empty()) {
    PrintFileError(image.Shown, written.Error + "; nothing written");
    return 1;
  }
  if (const int error = WriteWholeFile(out, written.Header, written.Body, options.Apply.Force)) {
    PrintFileError(image.Shown, WriteError(out, error) + "; nothing written");
    return 1;
  }
  std::string line = PrintableName(image.Shown);
  for (const PatchInputFile& file : patchFiles) line += " + " + PrintableName(file.Shown);
  PrintLine(line + " -> " + PrintableName(out));
  for (const PatchStep& step : result->Steps) {
    std::string text = std::string("    ") + PatchKindName(step.Kind) + ": " + step.Why;
    PrintLine(text);
    if (step.TargetCrcStated && step.TargetCrcAgrees)
      PrintLine("    Target CRC-32: " + Crc32Hex(step.TargetCrc) + ", as the patch states");
    for (const std::string& forced : step.Forced) PrintLine("    Forced: " + forced);
  }
  PrintLine(ChecksumLine(result->Cart));
  if (!databases.Databases().empty()) PrintLine("    Database: " + name.value_or("not found"));
  return databases.HadErrors() ? 1 : 0;
}

}  // namespace vornis
