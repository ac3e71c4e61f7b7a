// The database readers over any bytes: the ClrMamePro text parser of our own and the two XML
// layouts read through pugixml. Whatever the input, a database or a reason comes back; what
// is read is then asked for an entry, so the index is exercised too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/read_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::DatabaseError error;
  const std::optional<vornis::Database> db =
      vornis::ParseDatabase(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (db) {
    for (const vornis::DatRom& rom : db->Roms)
      if (db->Find(rom.Size, rom.Crc32).empty() || rom.Game >= db->Games.size()) __builtin_trap();
    for (const vornis::DatGame& game : db->Games)
      if (game.Parent != vornis::NoParent && game.Parent >= db->Games.size()) __builtin_trap();
  } else if ((error.Reason.empty() && !error.Note) || error.Line < 0) {
    // Only a note may come without a reason: a header-skipper file of the copier header,
    // which needs no word.
    __builtin_trap();
  }
  return 0;
}
