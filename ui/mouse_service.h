#pragma once
// The mouse: the terminal's reports reach the key reader as KeyMouse. The mouse area is where
// they count; a report outside it is dropped before any component sees it.

namespace vornis::MouseService {

// Reports are taken only within columns x1..x2, rows y1..y2 (the whole screen until set).
void LimitMouseArea(int x1, int y1, int x2, int y2);

}  // namespace vornis::MouseService
