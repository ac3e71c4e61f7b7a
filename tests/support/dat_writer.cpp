#include "tests/support/dat_writer.h"

#include <cstdio>

namespace vornis::test {

std::string LogiqxDat(const std::vector<DatGameText>& games) {
  std::string out =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n  <header><name>Test</name></header>\n";
  for (const DatGameText& g : games) {
    out += "  <game name=\"" + g.Name + "\">\n    <description>" + g.Name + "</description>\n";
    for (const DatRomText& r : g.Roms) {
      out += "    <rom name=\"" + g.Name + ".sfc\" size=\"" + std::to_string(r.Size) + "\" crc=\"" +
             r.Crc + "\"";
      if (r.Sha1) out += " sha1=\"" + *r.Sha1 + "\"";
      if (!r.Extra.empty()) out += " " + r.Extra;
      out += "/>\n";
    }
    out += "  </game>\n";
  }
  return out + "</datafile>\n";
}

std::string ClrMameProDat(const std::vector<DatGameText>& games) {
  std::string out = "clrmamepro (\n\tname \"Test\"\n\tversion 1\n)\n\n";
  for (const DatGameText& g : games) {
    out += "game (\n\tname \"" + g.Name + "\"\n\tdescription \"" + g.Name + "\"\n";
    for (const DatRomText& r : g.Roms) {
      out += "\trom ( name \"" + g.Name + ".sfc\" size " + std::to_string(r.Size) + " crc " + r.Crc;
      if (r.Sha1) out += " sha1 " + *r.Sha1;
      if (!r.Extra.empty()) out += " " + r.Extra;
      out += " )\n";
    }
    out += ")\n\n";
  }
  return out;
}

std::string SoftwareListDat(const std::vector<DatGameText>& games) {
  std::string out =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
      "<softwarelist name=\"snes\" description=\"Test\">\n";
  for (const DatGameText& g : games) {
    std::int64_t total = 0;
    for (const DatRomText& r : g.Roms) total += r.Size;
    out += "  <software name=\"" + g.Set + "\">\n    <description>" + g.Name +
           "</description>\n    <year>1994</year>\n    <publisher>Vornis Soft</publisher>\n"
           "    <part name=\"cart\" interface=\"snes_cart\">\n"
           "      <feature name=\"slot\" value=\"lorom\" />\n"
           "      <dataarea name=\"rom\" size=\"" +
           std::to_string(total) + "\">\n";
    for (const DatRomText& r : g.Roms) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "0x%06llx", static_cast<unsigned long long>(r.Offset));
      out += "        <rom name=\"chip\" size=\"" + std::to_string(r.Size) + "\" crc=\"" + r.Crc +
             "\"";
      if (r.Sha1) out += " sha1=\"" + *r.Sha1 + "\"";
      out += std::string(" offset=\"") + offset + "\"";
      if (!r.Extra.empty()) out += " " + r.Extra;
      out += " />\n";
    }
    out += "      </dataarea>\n    </part>\n  </software>\n";
  }
  return out + "</softwarelist>\n";
}

}  // namespace vornis::test
