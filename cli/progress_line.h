#pragma once
// The conversion's progress as one line on standard error, redrawn in place, for a terminal.

#include <string>

#include "convert/convert_image.h"

namespace vornis {

class ProgressLine : public ConvertProgress {
 public:
  // label: the name the line is about, printable already.
  explicit ProgressLine(std::string label);
  // Takes the line off again.
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Begin() override;
  void Mark(int cell) override;

 private:
  void Draw();

  std::string label_;
  int cell_ = -1;
  std::size_t drawn_ = 0;  // columns of the line on the terminal
};

}  // namespace vornis
