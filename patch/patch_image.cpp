#include "patch/patch_image.h"

#include <algorithm>

#include "patch/bps_patch.h"
#include "patch/ips_patch.h"
#include "patch/large_buffer.h"
#include "patch/patch_numbers.h"
#include "patch/ups_patch.h"

namespace vornis {
namespace {

// Every cartridge image is a whole number of these.
constexpr std::int64_t BankSize = 32 * 1024;

std::string FaultText(const std::string& patch, const PatchFault& fault) {
  return patch + ": broken at byte " + std::to_string(fault.Offset) + ": " + fault.Reason;
}

const char* LayoutWords(bool headered) {
  return headered ? "as made for an image with a copier header" : "as made for a headerless image";
}

bool WholeBanks(std::int64_t size) {
  return size > 0 && size % BankSize == 0;
}

// The two ways an IPS may have been meant, applied.
struct IpsWays {
  std::vector<std::uint8_t> Headerless, Headered;
};

std::string ChooseIps(const PlainImage& image, const IpsFacts& facts, const IpsWays& ways,
                      const PatchImageOptions& options, const KnownAs& known, bool& headered) {
  if (options.Header != HeaderChoice::Auto) {
    headered = options.Header == HeaderChoice::Headered;
    return headered ? "as asked (--headered)" : "as asked (--headerless)";
  }
  if (known) {
    const auto plainName = known(ways.Headerless);
    const auto headerName = known(ways.Headered);
    if (plainName.has_value() != headerName.has_value()) {
      headered = headerName.has_value();
      return "the result is \"" + (headered ? *headerName : *plainName) + "\" in the databases";
    }
  }
  const auto plainSize = static_cast<std::int64_t>(image.Bytes.size());
  const auto grownPlain = static_cast<std::int64_t>(ways.Headerless.size());
  const auto grownHeadered = static_cast<std::int64_t>(ways.Headered.size());
  if ((grownPlain != plainSize || grownHeadered != plainSize) &&
      WholeBanks(grownPlain) != WholeBanks(grownHeadered)) {
    headered = WholeBanks(grownHeadered);
    return "it makes an image of " + std::to_string(headered ? grownHeadered : grownPlain) +
           " bytes, a whole number of 32 KiB banks only " +
           (headered ? "with the copier header's 512 bytes" : "without a copier header");
  }
  const CartSoundness plainCart = JudgeCart(ways.Headerless);
  const CartSoundness headeredCart = JudgeCart(ways.Headered);
  if (plainCart.Agrees != headeredCart.Agrees) {
    headered = headeredCart.Agrees;
    return std::string("the cartridge header's checksum is right only ") +
           (headered ? "with the copier header's offsets" : "without a copier header");
  }
  if (facts.LowestAt >= 0 && facts.LowestAt < PatchCopierHeaderSize) {
    headered = false;
    return "a record writes at byte " + std::to_string(facts.LowestAt) +
           ", where a copier header would be";
  }
  headered = !image.CopierHeader.empty();
  return std::string("nothing in the patch tells, so as the file is (") +
         (headered ? "it has a copier header" : "it has none") +
         "); --headered or --headerless chooses";
}

std::optional<std::string> ApplyIpsStep(PlainImage& image, const PatchInput& patch,
                                        const PatchImageOptions& options, const KnownAs& known,
                                        PatchStep& step) {
  IpsFacts facts;
  if (auto fault = ReadIps(patch.Bytes, facts)) return FaultText(patch.Name, *fault);
  // Both ways from the image: the headered one from a copy, the headerless one in its place.
  IpsWays ways;
  ReserveLarge(ways.Headered, image.Bytes.size());
  ways.Headered.assign(image.Bytes.begin(), image.Bytes.end());
  ApplyIps(patch.Bytes, ways.Headered, PatchCopierHeaderSize);
  ways.Headerless = std::move(image.Bytes);
  ApplyIps(patch.Bytes, ways.Headerless, 0);
  step.Why = ChooseIps(image, facts, ways, options, known, step.Headered);
  image.Bytes = std::move(step.Headered ? ways.Headered : ways.Headerless);
  return std::nullopt;
}

// BPS and UPS alike.
struct StatedSource {
  std::uint32_t SourceCrc = 0, TargetCrc = 0;
  bool PatchCrcAgrees = false;
};

std::optional<std::string> ApplyChecked(PlainImage& image, const PatchInput& patch,
                                        const PatchImageOptions& options, PatchStep& step) {
  StatedSource stated;
  if (step.Kind == PatchKind::Bps) {
    BpsFacts facts;
    if (auto fault = ReadBps(patch.Bytes, facts)) return FaultText(patch.Name, *fault);
    stated = {facts.SourceCrc, facts.TargetCrc, facts.PatchCrcAgrees};
  } else {
    UpsFacts facts;
    if (auto fault = ReadUps(patch.Bytes, facts)) return FaultText(patch.Name, *fault);
    stated = {facts.SourceCrc, facts.TargetCrc, facts.PatchCrcAgrees};
  }
  if (!stated.PatchCrcAgrees) {
    if (!options.Force)
      return patch.Name +
             ": damaged: its bytes do not hash to the CRC-32 it states (--force applies it all the "
             "same)";
    step.Forced.push_back("the patch's own CRC-32 is wrong");
  }
  // The image with a copier header in front: its own, or the one a converter would give it.
  // Its CRC-32 is put together from the header's and the image's; its bytes are made only
  // when the patch is applied to them.
  const std::vector<std::uint8_t> header =
      image.CopierHeader.empty() ? FreshCopierHeader(static_cast<std::int64_t>(image.Bytes.size()))
                                 : image.CopierHeader;
  const std::uint32_t plainCrc = Crc32Of(image.Bytes);
  const std::uint32_t headeredCrc =
      Crc32Combine(Crc32Of(header), plainCrc, static_cast<std::int64_t>(image.Bytes.size()));
  const bool plainFits = plainCrc == stated.SourceCrc;
  bool reverse = false;
  const bool headeredFits = headeredCrc == stated.SourceCrc;
  const std::string another = patch.Name + ": made for another image: source CRC-32 " +
                              Crc32Hex(stated.SourceCrc) + ", this image " + Crc32Hex(plainCrc);
  if (options.Header != HeaderChoice::Auto) {
    step.Headered = options.Header == HeaderChoice::Headered;
    step.Why = step.Headered ? "as asked (--headered)" : "as asked (--headerless)";
    if (!(step.Headered ? headeredFits : plainFits)) {
      if (!options.Force)
        return another +
               (step.Headered ? " (with a copier header " + Crc32Hex(headeredCrc) + ")" : "");
      step.Forced.push_back("made for another image: source CRC-32 " + Crc32Hex(stated.SourceCrc));
    }
  } else if (plainFits) {
    step.Why = "the image's CRC-32 is the patch's source";
  } else if (step.Kind == PatchKind::Ups && plainCrc == stated.TargetCrc) {
    // A UPS runs both ways: on its target it gives its source back.
    reverse = true;
    std::swap(stated.SourceCrc, stated.TargetCrc);
    step.Why = "the image's CRC-32 is the patch's target, so it is undone, back to its source";
  } else if (headeredFits) {
    step.Headered = true;
    step.Why = "the image's CRC-32 with a copier header in front is the patch's source";
  } else if (!options.Force) {
    return another;
  } else {
    step.Forced.push_back("made for another image: source CRC-32 " + Crc32Hex(stated.SourceCrc) +
                          ", this image " + Crc32Hex(plainCrc));
    step.Why = "forced onto the image as it is";
  }
  std::vector<std::uint8_t> withHeader;
  if (step.Headered) {
    ReserveLarge(withHeader, header.size() + image.Bytes.size());
    withHeader.assign(header.begin(), header.end());
    withHeader.insert(withHeader.end(), image.Bytes.begin(), image.Bytes.end());
  }
  const std::span<const std::uint8_t> source = step.Headered
                                                   ? std::span<const std::uint8_t>(withHeader)
                                                   : std::span<const std::uint8_t>(image.Bytes);
  std::vector<std::uint8_t> target;
  const auto fault = step.Kind == PatchKind::Bps
                         ? ApplyBps(patch.Bytes, source, target)
                         : ApplyUps(patch.Bytes, source, target, nullptr, reverse);
  if (fault) return FaultText(patch.Name, *fault);
  step.TargetCrcStated = true;
  step.TargetCrc = Crc32Of(target);
  step.TargetCrcAgrees = step.TargetCrc == stated.TargetCrc;
  if (!step.TargetCrcAgrees) {
    if (!options.Force)
      return patch.Name + ": the result is not what the patch promised: target CRC-32 " +
             Crc32Hex(stated.TargetCrc) + ", result " + Crc32Hex(step.TargetCrc);
    step.Forced.push_back("the result's CRC-32 " + Crc32Hex(step.TargetCrc) +
                          " is not the target's " + Crc32Hex(stated.TargetCrc));
  }
  if (step.Headered) {
    // The patch made a headered file: its header stands for the source's, if it had one.
    const auto cut =
        std::min<std::size_t>(target.size(), static_cast<std::size_t>(PatchCopierHeaderSize));
    if (!image.CopierHeader.empty())
      image.CopierHeader.assign(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(cut));
    target.erase(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  image.Bytes = std::move(target);
  return std::nullopt;
}

}  // namespace

PatchImageResult PatchImage(PlainImage image, std::span<const PatchInput> patches,
                            const PatchImageOptions& options, const KnownAs& known) {
  PatchedImage done;
  for (const PatchInput& patch : patches) {
    PatchStep step;
    step.Kind = PatchKindOf(patch.Bytes);
    std::optional<std::string> refused;
    switch (step.Kind) {
      case PatchKind::Ips:
      case PatchKind::Ips32:
        refused = ApplyIpsStep(image, patch, options, known, step);
        break;
      case PatchKind::Bps:
      case PatchKind::Ups:
        refused = ApplyChecked(image, patch, options, step);
        break;
      case PatchKind::Unknown:
        refused = patch.Name + ": not a patch: no IPS, IPS32, BPS or UPS signature";
        break;
    }
    if (refused) return PatchImageResult::Failure(Outcome::Failed, std::move(*refused));
    step.Why = std::string(LayoutWords(step.Headered)) + ": " + step.Why;
    done.Steps.push_back(std::move(step));
  }
  done.Cart = JudgeCart(image.Bytes);
  done.Image = std::move(image);
  return PatchImageResult::Success(std::move(done));
}

}  // namespace vornis
