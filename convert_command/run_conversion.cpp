#include "convert_command/run_conversion.h"

#include "cart/interleave.h"
#include "convert/convert_image.h"
#include "convert_command/convert_boxes.h"
#include "convert_command/progress_bar.h"
#include "ui/keyboard_input.h"

namespace vornis {

namespace {

// The request's layout part from a plan, as archive_image's ApplyCopierPlan sets a member's.
void SetLayout(const CopierConversion& plan, ConvertRequest& request, ConvertPlacement& placement) {
  static_assert(DataOrderBlockSize == InterleaveBlockSize);
  request.To = plan.To;
  request.TargetHeader = plan.Header;
  request.DataOrder = plan.DataOrder;
  if (!plan.Extension.empty()) placement.Extension = plan.Extension;
}

}  // namespace

ConvertResult RunConversion(const std::string& sourceName, const CartInfoRecord& image,
                            ImageFormat from, ImageFormat to, const ConvertPlacement& placement) {
  (void)from;  // the probe's, which the record holds
  return RunConversion(sourceName, image,
                       PlanCopierConversion(image, image.Identity.Size, DesignTarget(to)),
                       placement);
}

ConvertResult RunConversion(const std::string& sourceName, const CartInfoRecord& image,
                            const CopierConversion& plan, const ConvertPlacement& placement) {
  return RunConversion(
      [&](ConvertProgress& progress, const CopierConversion& how, const ConvertPlacement& where) {
        ConvertRequest request{sourceName, image.Format, how.To, image.Identity};
        ConvertPlacement at = where;
        SetLayout(how, request, at);
        return ConvertImage(request, progress, at);
      },
      plan, placement);
}

ConvertResult RunConversion(const ImageCopy& copy, const CopierConversion& plan,
                            const ConvertPlacement& placement) {
  ProgressBar bar;
  const ConvertResult result = copy(bar, plan, placement);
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
