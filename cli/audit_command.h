#pragma once
// `vornis audit [--dat PATH]... [-r] [--json] [--missing] [--fixdat OUT.dat [--force]]
//  [--by-parent] [--prefer REGION,...] [--quiet] DIR|FILE...`: a collection held against its
// databases.

#include <string>
#include <vector>

#include "db/database_set.h"

namespace vornis {

struct AuditOptions {
  bool Recursive = false;
  bool Json = false;                // one JSON document instead of text
  bool Missing = false;             // list the entries missing
  bool ByParent = false;            // group the entries by parent
  bool Quiet = false;               // no progress line
  bool Force = false;               // --fixdat may replace a file
  std::string Fixdat;               // where to write a DAT of the missing entries; empty: nowhere
  std::vector<std::string> Prefer;  // regions, first preferred: which file each group keeps
};

// Every file and archive member hashed once, then per database the entries held (verified,
// CRC-32 only, bad dump), missing, duplicated, the files that match none of it, and the renames
// that would give held files their entries' names. The exit status: 0 when every file could be
// read (missing entries are no error), 1 when one could not, a database could not be read or
// the fixdat not written; 130 after Ctrl+C, with the report of what was read so far.
int RunAudit(const std::vector<std::string>& files, const AuditOptions& options,
             DatabaseSet& databases);

class CommandArgs;
// The command table's run function: the options read, the usage rules they cannot state.
int RunAuditCommand(const CommandArgs& args);

}  // namespace vornis
