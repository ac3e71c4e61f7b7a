#include "shell/commands.h"

namespace vornis {

// The conversion command lands with its dialog; until then the C key only re-reads the list.
void RunConvertCommand(const FileEntry&, FileBrowser&) {}

}  // namespace vornis
