#pragma once
// The converter's progress bar on row 12 of the conversion dialog: "Processing: " and 21 cells
// in light shade, each mark turning one cell dark. Only characters are written, so the bar
// shows in the dialog body's colours. While the copy runs no key is read, but a Ctrl+C typed
// meanwhile ends the program as it does in a key wait.

#include "convert/convert_image.h"

namespace vornis {

class ProgressBar final : public ConvertProgress {
 public:
  void Begin() override;
  void Mark(int cell) override;
  void BetweenChunks() override;
};

}  // namespace vornis
