#include "ui/toolkit.h"

namespace vornis {

Toolkit::Toolkit(Console& console) : display_{console, Screen{}} {
  RestoreLookDefaults();
}

}  // namespace vornis
