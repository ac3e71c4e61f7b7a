#include "shell/main_screen.h"

namespace vornis {

int RunProgram() { return 0; }

}  // namespace vornis
