#pragma once
// A bordered window. Shown, it saves the cells it covers, draws itself and makes its interior
// the writing area; removed, it puts the saved cells back exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/screen.h"
#include "ui/screen_writer.h"

namespace vornis {

class ToolkitWindow {
 public:
  ToolkitWindow();  // colours from the current LookSettings
  ~ToolkitWindow();
  ToolkitWindow(const ToolkitWindow&) = delete;
  ToolkitWindow& operator=(const ToolkitWindow&) = delete;

  void SetFrame(int x1, int y1, int x2, int y2, FrameStyle style);
  void SetTitle(std::u32string title);
  void SetTitle(std::string_view cp437Title);
  void SetCloseIcon(bool on) { closeIcon_ = on; }
  // The most cells a title shows: the top edge less its corners and a blank each side, or,
  // with the close icon on, the edge between the icon and the corner. A title that would reach
  // the icon is placed there.
  int TitleRoom() const;
  // Whether removal puts the covered cells back (on by default).
  void SetRestoreOnRemove(bool on) { restore_ = on; }
  void SetColours(std::uint8_t frame, std::uint8_t interior, std::uint8_t title,
                  std::uint8_t closeIcon);

  // Saves the covered cells, draws frame, title and close icon, clears the interior and makes
  // it the writing area. Drawing a shown window again redraws it in place.
  void Draw();
  // Draws frame, title and icon again without touching the interior or the saved cells.
  void DrawFrameOnly();
  // Puts the saved cells back and gives the writing area to the window below.
  void Remove();
  // Takes the window off without putting anything back: the screen under it was drawn anew
  // (laid out at another size).
  void Forget();
  bool IsShown() const { return shown_; }

  Rect Outer() const { return outer_; }
  // Whether the cell is the close icon (shown only with the icon on and room for it).
  bool OnCloseIcon(int x, int y) const;
  Rect Interior() const { return {outer_.X1 + 1, outer_.Y1 + 1, outer_.X2 - 1, outer_.Y2 - 1}; }
  std::uint8_t FrameColour() const { return frameAttr_; }
  std::uint8_t InteriorColour() const { return interiorAttr_; }

 private:
  Rect outer_{1, 1, DesignWidth, DesignHeight};
  FrameStyle style_ = FrameStyle::Single;
  std::u32string title_;
  bool closeIcon_ = false;
  bool restore_ = true;
  std::uint8_t frameAttr_, interiorAttr_, titleAttr_, iconAttr_;
  bool shown_ = false;
  std::vector<Cell> saved_;
};

}  // namespace vornis
