#include "convert_command/run_conversion.h"

#include "convert/convert_image.h"
#include "convert_command/convert_boxes.h"
#include "convert_command/progress_bar.h"
#include "ui/keyboard_input.h"

namespace vornis {

ConvertResult RunConversion(const std::string& sourceName, const CartInfoRecord& image,
                            ImageFormat from, ImageFormat to, const ConvertPlacement& placement) {
  return RunConversion(
      [&](ConvertProgress& progress, ImageFormat source, ImageFormat target,
          const ConvertPlacement& where) {
        return ConvertImage(ConvertRequest{sourceName, source, target, image.Identity}, progress,
                            where);
      },
      from, to, placement);
}

ConvertResult RunConversion(const ImageCopy& copy, ImageFormat from, ImageFormat to,
                            const ConvertPlacement& placement) {
  ProgressBar bar;
  const ConvertResult result = copy(bar, from, to, placement);
  switch (result.Outcome) {
    case ConvertOutcome::FileError:
    case ConvertOutcome::Interrupted:
      return result;  // the program ends: nothing more is drawn or read
    case ConvertOutcome::RefusedSameFile:
      ShowSameFileBox();
      break;
    case ConvertOutcome::RefusedNotProbedFile:
      ShowNotAnImageBox();
      break;
    case ConvertOutcome::RefusedSourceGrew:
    case ConvertOutcome::RefusedSourceChanged:
      ShowChangedBox();
      break;
    case ConvertOutcome::RefusedForeignLink:
      ShowForeignLinkBox();
      break;
    case ConvertOutcome::Written:
    case ConvertOutcome::RefusedTargetExists:  // the caller asks again: the name was taken
      break;
  }
  // Keys typed during the copy, or to close a box, have no effect afterwards.
  KeyboardInput::FlushKeys();
  return result;
}

}  // namespace vornis
