#include "cart/part_set.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cart/checksum.h"
#include "cart/copier_convert.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "cart/part_names.h"
#include "cart/probe_source.h"
#include "common/path_open.h"
#include "common/read_at.h"

namespace vornis {
namespace {

// The joined file as the probe would read it: the first part's header, then every part's data.
class JoinedSource : public ProbeSource {
 public:
  JoinedSource(const std::vector<PartInput>& parts, const PartSetCheck& check)
      : parts_(parts), check_(check) {}
  std::int64_t Size() const override {
    return check_.DataStart.empty() ? 0 : check_.DataStart[0] + check_.DataBytes;
  }
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override {
    std::size_t got = 0;
    const std::int64_t header = check_.DataStart[0];
    while (got < n) {
      const std::int64_t at = pos + static_cast<std::int64_t>(got);
      if (at >= Size()) break;
      // Where at lies: the first part's header, or a part's data.
      int fd = parts_[0].Fd;
      std::int64_t filePos = at, room = header - at;
      if (at >= header) {
        std::int64_t data = at - header;
        std::size_t i = 0;
        while (i + 1 < parts_.size() && data >= check_.DataLength[i])
          data -= check_.DataLength[i++];
        fd = parts_[i].Fd;
        filePos = check_.DataStart[i] + data;
        room = check_.DataLength[i] - data;
      }
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(room, static_cast<std::int64_t>(n - got)));
      const ssize_t r = vornis::ReadAt(fd, buf + got, want, filePos);
      if (r < 0) return -1;
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return static_cast<long>(got);
  }

 private:
  const std::vector<PartInput>& parts_;
  const PartSetCheck& check_;
};

bool ReadHeader(const PartInput& part, CopierHeader& h) {
  if (part.Size < static_cast<std::int64_t>(h.size())) return false;
  return ReadAt(part.Fd, h.data(), h.size(), 0) == static_cast<ssize_t>(h.size());
}

std::uint8_t SumOf17To32(const CopierHeader& h) {
  std::uint8_t sum = 0;
  for (std::size_t i = 17; i <= 32; ++i) sum = static_cast<std::uint8_t>(sum + h[i]);
  return sum;
}

}  // namespace

PartSetCheck CheckPartSet(const std::vector<PartInput>& parts) {
  PartSetCheck c;
  if (parts.size() < 2) {
    c.Problem = "a set needs two parts or more";
    return c;
  }
  CopierHeaderFields first;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartInput& part = parts[i];
    const bool last = i + 1 == parts.size();
    CopierHeader h{};
    const bool haveHeader = ReadHeader(part, h);
    const bool headerPossible = haveHeader && part.Size % 1024 == 512;
    const CopierLayout layout = TellCopierLayout(h, SumOf17To32(h) == 0, headerPossible);
    if (i == 0) {
      c.Layout = layout;
      if (layout == CopierLayout::Headerless) {
        c.Problem = part.Name + ": has no copier header to say it is a part";
        return c;
      }
    }
    // A Game Doctor keeps its header in the first file only.
    const bool headerHere = i == 0 || c.Layout != CopierLayout::GameDoctor;
    if (headerHere && layout != c.Layout) {
      c.Problem = part.Name + ": its header is " + LayoutRow(layout).Name + ", not " +
                  LayoutRow(c.Layout).Name + ": a part of another set";
      return c;
    }
    const std::int64_t start = headerHere ? 512 : 0;
    const std::int64_t length = part.Size - start;
    if (length <= 0) {
      c.Problem = part.Name + ": holds no data";
      return c;
    }
    if (headerHere) {
      const CopierHeaderFields says = ReadCopierHeader(layout, h);
      // Every part of one set says the same of the image it belongs to.
      if (i == 0) {
        first = says;
      } else if (says.HiRom != first.HiRom || says.SramKbit != first.SramKbit ||
                 says.SramUsed != first.SramUsed || says.Dsp != first.Dsp) {
        c.Problem = part.Name + ": its header tells another image than " + parts[0].Name +
                    "'s: a part of another set";
        return c;
      }
      if (says.DataBytes && (*says.DataBytes + 8191) / 8192 != (length + 8191) / 8192) {
        c.Problem = part.Name + ": its header says " + std::to_string(*says.DataBytes / 1024) +
                    " KB, the part holds " + std::to_string(length / 1024) + " KB";
        return c;
      }
      if (says.MoreParts && *says.MoreParts == last) {
        c.Problem = last ? part.Name + ": its header says more parts follow: a part is missing"
                         : part.Name +
                               ": its header says it is the last part: out of order, "
                               "or a part of another set";
        return c;
      }
    }
    c.DataStart.push_back(start);
    c.DataLength.push_back(length);
    c.DataBytes += length;
  }

  // The joined image: its cartridge header where the layout keeps it, and its checksum.
  const JoinedSource joined(parts, c);
  int err = 0;
  std::optional<CartInfoRecord> info = ProbeSourceImage(joined, err);
  if (!info) {
    c.Problem = err != 0 ? std::string(std::strerror(err)) : "the joined parts hold no image";
    return c;
  }
  c.Joined = *info;
  CartChecksumSum sum(c.DataBytes);
  PlainOrder plain(c.DataBytes, info->Interleaved);
  std::vector<std::uint8_t> buffer(1 << 16);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::int64_t done = 0; done < c.DataLength[i];) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(c.DataLength[i] - done, static_cast<std::int64_t>(buffer.size())));
      const ssize_t n = ReadAt(parts[i].Fd, buffer.data(), want, c.DataStart[i] + done);
      if (n <= 0) {
        c.Problem =
            parts[i].Name + ": " + (n < 0 ? std::strerror(errno) : "changed while it was read");
        return c;
      }
      plain.Feed(std::span(buffer).first(static_cast<std::size_t>(n)),
                 [&](std::span<const std::uint8_t> b) { sum.Add(b); });
      done += n;
    }
  }
  c.ComputedChecksum = sum.Sum();
  const CartHeaderBytes& hb = info->HeaderBytes;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(hb[ExtendedHeaderSize + at] | hb[ExtendedHeaderSize + at + 1]
                                                                        << 8);
  };
  if (!ChecksumAgrees(word(ChecksumAt), word(ComplementAt), c.ComputedChecksum)) {
    c.Problem =
        "the joined image's checksum does not agree with its header: a part is "
        "missing, out of order or of another set";
  }
  return c;
}

std::string PartSetText(const std::string& path) {
  const std::optional<std::string> whole = SetWholePath(path);
  if (!whole) return {};
  const std::vector<std::string> found = FindPartFiles(path);
  const auto at = std::find(found.begin(), found.end(), path);
  if (found.size() < 2 && at == found.end()) return {};
  std::string name = *whole;
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
    name = name.substr(slash + 1);
  // Whether the last part there says more follow: its header's flag, where the layout has one.
  std::string tail;
  const OpenedPath last = OpenPath(found.back(), OpenAs::Reading);
  CopierHeader h{};
  if (last.IsOpenForReading() &&
      ReadAt(last.Fd.Get(), h.data(), h.size(), 0) == static_cast<ssize_t>(h.size())) {
    const CopierLayout layout =
        TellCopierLayout(h, SumOf17To32(h) == 0, last.Stat.st_size % 1024 == 512);
    const std::optional<bool> more = ReadCopierHeader(layout, h).MoreParts;
    if (more) tail = *more ? ", more parts should follow" : ", all there";
  }
  const std::string index =
      at == found.end() ? std::string("?") : std::to_string(at - found.begin() + 1);
  return index + " of " + std::to_string(found.size()) + " of " + name + tail;
}

CopierHeader JoinedHeader(const PartSetCheck& check) {
  CopierHeader header{};
  WriteCopierHeader(check.Layout, ImageFactsOf(check.Joined, check.DataBytes), header);
  return header;
}

}  // namespace vornis
