#include "tests/support/zip_writer.h"

#include <zlib.h>

namespace vornis::test {
namespace {

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(Bytes& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}
void Append(Bytes& out, const Bytes& b) {
  out.insert(out.end(), b.begin(), b.end());
}
void Append(Bytes& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

Bytes Deflated(const Bytes& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Zip64Field(std::uint64_t size, std::uint64_t packed, std::optional<std::uint64_t> offset) {
  Bytes d;
  Put64(d, size);
  Put64(d, packed);
  if (offset) Put64(d, *offset);
  return ExtraField(0x0001, d);
}

}  // namespace

Bytes ExtraField(std::uint16_t id, const Bytes& data) {
  Bytes out;
  Put16(out, id);
  Put16(out, static_cast<std::uint32_t>(data.size()));
  Append(out, data);
  return out;
}

Bytes ExtendedTime(std::uint32_t mtime) {
  Bytes d{1};
  Put32(d, mtime);
  return ExtraField(0x5455, d);
}

Bytes MakeZip(const ZipPlan& plan, ZipLayout* layout) {
  Bytes out;
  struct Written {
    Bytes Packed;
    std::uint32_t Crc;
    std::size_t Header;
  };
  std::vector<Written> written;
  for (const ZipEntryPlan& e : plan.Entries) {
    Written w;
    w.Packed = (e.Method & 0xFF) == 8 ? Deflated(e.Data) : e.Data;
    w.Crc = e.Crc.value_or(
        static_cast<std::uint32_t>(crc32(0, e.Data.data(), static_cast<uInt>(e.Data.size()))));
    w.Header = out.size();
    const std::string& name = e.LocalName.value_or(e.Name);
    Bytes extra = e.LocalExtra;
    std::uint32_t size = e.LocalSize.value_or(static_cast<std::uint32_t>(e.Data.size()));
    std::uint32_t packed = e.LocalPacked.value_or(static_cast<std::uint32_t>(w.Packed.size()));
    std::uint32_t crc = w.Crc;
    if (e.Zip64) {
      Append(extra, Zip64Field(e.Data.size(), w.Packed.size(), std::nullopt));
      size = packed = 0xFFFFFFFF;
    }
    if (e.DataDescriptor) size = packed = crc = 0;
    Put32(out, 0x04034b50);
    Put16(out, e.Needed);
    Put16(out, e.LocalFlags.value_or(e.Flags));
    Put16(out, e.Method);
    Put32(out, e.LocalTime.value_or(e.Time));
    Put32(out, crc);
    Put32(out, packed);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(name.size()));
    Put16(out, static_cast<std::uint32_t>(extra.size()));
    Append(out, name);
    Append(out, extra);
    Append(out, w.Packed);
    if (e.DataDescriptor) {
      Put32(out, 0x08074b50);
      Put32(out, w.Crc);
      if (e.Zip64) {
        Put64(out, w.Packed.size());
        Put64(out, e.Data.size());
      } else {
        Put32(out, static_cast<std::uint32_t>(w.Packed.size()));
        Put32(out, static_cast<std::uint32_t>(e.Data.size()));
      }
    }
    written.push_back(std::move(w));
  }
  const std::size_t directory = out.size();
  std::vector<std::size_t> order = plan.CentralOrder;
  if (order.empty())
    for (std::size_t i = 0; i < plan.Entries.size(); ++i) order.push_back(i);
  for (const std::size_t i : order) {
    const ZipEntryPlan& e = plan.Entries[i];
    const Written& w = written[i];
    Bytes extra = e.CentralExtra;
    std::uint32_t size = e.CentralSize.value_or(static_cast<std::uint32_t>(e.Data.size()));
    std::uint32_t packed = e.CentralPacked.value_or(static_cast<std::uint32_t>(w.Packed.size()));
    std::uint32_t offset = e.Offset.value_or(static_cast<std::uint32_t>(w.Header));
    if (e.Zip64) {
      Append(extra, Zip64Field(e.Data.size(), w.Packed.size(), w.Header));
      size = packed = offset = 0xFFFFFFFF;
    }
    Put32(out, 0x02014b50);
    Put16(out, e.MadeBy);
    Put16(out, e.Needed);
    Put16(out, e.Flags);
    Put16(out, e.Method);
    Put32(out, e.Time);
    Put32(out, w.Crc);
    Put32(out, packed);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(e.Name.size()));
    Put16(out, static_cast<std::uint32_t>(extra.size()));
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, e.Attributes);
    Put32(out, offset);
    Append(out, e.Name);
    Append(out, extra);
  }
  const std::size_t directorySize = out.size() - directory;
  Append(out, plan.BeforeEnd);
  const std::uint64_t count = plan.Count.value_or(static_cast<std::uint16_t>(order.size()));
  if (plan.Zip64End) {
    const std::size_t record = out.size();
    Put32(out, 0x06064b50);
    Put64(out, 44);
    Put16(out, 0x032D);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, order.size());
    Put64(out, order.size());
    Put64(out, directorySize);
    Put64(out, directory);
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put64(out, record);
    Put32(out, 1);
  }
  const std::size_t end = out.size();
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, plan.Zip64End ? 0xFFFF : static_cast<std::uint32_t>(count));
  Put16(out, plan.Zip64End ? 0xFFFF : static_cast<std::uint32_t>(count));
  Put32(out, plan.Zip64End ? 0xFFFFFFFF : static_cast<std::uint32_t>(directorySize));
  Put32(out, plan.Zip64End ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory));
  Put16(out, static_cast<std::uint32_t>(plan.Comment.size()));
  Append(out, plan.Comment);
  if (layout != nullptr) {
    layout->Headers.clear();
    for (const Written& w : written) layout->Headers.push_back(w.Header);
    layout->Directory = directory;
    layout->End = end;
  }
  return out;
}

}  // namespace vornis::test
