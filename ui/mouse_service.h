#pragma once
// The mouse. No mouse reporting is ever switched on in the terminal, so clicks never reach the
// program and there is no pointer to confine.

namespace vornis::MouseService {

inline bool DriverPresent() {
  return false;
}
inline void LimitMouseArea(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

}  // namespace vornis::MouseService
