#pragma once
// A new file made of pieces (bytes given, or ranges of open files), written as every copy is:
// a temporary file in the target's directory, flushed, then renamed into place, so a file of
// the target's name is replaced only by a complete one. The part commands (join, split, fix)
// make their files so; nothing here knows what the pieces hold.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert_image.h"
#include "convert/safe_writer.h"

namespace vornis {

struct FilePiece {
  // Fd >= 0: Length bytes of that file from Offset on; else Bytes.
  int Fd = -1;
  std::int64_t Offset = 0;
  std::int64_t Length = 0;
  std::vector<std::uint8_t> Bytes = {};
};

enum class AssemblyOutcome {
  Written,
  TargetExists,  // replace was false and the name is taken: nothing written
  SourceShort,   // a file ended before its piece did (it changed): nothing written
  Failed,        // Errno: nothing written, any old file of the name untouched
  Interrupted,   // the progress stopped it between two pieces of a megabyte: nothing written
};

struct AssemblyResult {
  AssemblyOutcome Outcome = AssemblyOutcome::Written;
  int Errno = 0;
};

// Writes the pieces in order as name in dir (open for the whole call), mode narrowed by the
// umask. replace: a file of that name may be replaced (never followed when it is a link).
// progress, when given, is told the bar's cells (0..LastProgressCell) as the bytes go, and asked
// between every megabyte whether to go on.
AssemblyResult AssembleFile(const WriteDirectory& dir, const std::string& name, mode_t mode,
                            bool replace, const std::vector<FilePiece>& pieces,
                            ConvertProgress* progress = nullptr);

}  // namespace vornis
