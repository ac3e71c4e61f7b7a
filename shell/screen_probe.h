#pragma once
// The probe as the screens run it: the information window and the conversion command read
// what it found from one record kept for the whole run, and a file error ends the program.

#include <optional>

#include "cart/cart_info.h"
#include "cart/probe.h"
#include "common/file_entry.h"
#include "common/program_exit.h"

namespace vornis {

// What the last probe found. Every probe overwrites it: an image whole, anything else only its
// FormatName and Format. Its other fields are valid only after a probe that found an image.
extern CartInfoRecord CartInfo;

// Probes the file the entry names and stores the result in CartInfo (an archive member:
// ProbeMemberIntoCartInfo, shell/member_commands.cpp).
ProbeResult ProbeFileIntoCartInfo(const FileEntry& entry);

// The file-error rule for a probe: how the program ends on it; nothing when it found no error.
std::optional<ProgramEnd> EndOnFileError(const ProbeResult& probe);

}  // namespace vornis
