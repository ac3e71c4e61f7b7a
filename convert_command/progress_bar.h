#pragma once
// The converter's progress bar on row 12 of the conversion dialog: "Processing: " and 21 cells
// in light shade, each mark turning one cell dark. Only characters are written, so the bar
// shows in the dialog body's colours. While the copy runs no key is read, but a Ctrl+C typed
// meanwhile stops the copy, which then ends the program as a Ctrl+C in a key wait does.

#include "convert/convert_image.h"

namespace vornis {

class ProgressBar final : public ConvertProgress {
 public:
  void Begin() override;
  void Mark(int cell) override;
  bool BetweenChunks() override;
};

}  // namespace vornis
