#include "convert/command/run_conversion.h"

#include "cart/cart_info.h"
#include "common/file_error.h"
#include "convert/command/convert_boxes.h"
#include "convert/command/progress_bar.h"
#include "convert/convert_image.h"
#include "ui/keyboard_input.h"

namespace vornis {

void RunConversion(const std::string& sourceName, ImageFormat from, ImageFormat to) {
  ProgressBar bar;
  const ConvertResult result =
      ConvertImage(ConvertRequest{sourceName, from, to, CartInfo.Identity}, bar);
  switch (result.Outcome) {
    case ConvertOutcome::FileError:
      RaiseFileError(result.DosError, CallSite{SiteConverter, result.Site});
    case ConvertOutcome::RefusedSameFile:
      ShowSameFileBox();
      break;
    case ConvertOutcome::RefusedNotProbedFile:
      ShowNotAnImageBox();
      break;
    case ConvertOutcome::Written:
    case ConvertOutcome::RefusedTargetExists:  // the screen replaces what has the name
      break;
  }
  // Keys typed during the copy, or to close a box, have no effect afterwards.
  KeyboardInput::FlushKeys();
}

}  // namespace vornis
