/*
 * Answers four fixed keys with results for the whole form and gives NotMine for others, which lets
 * the form offer them onward.
 */
#include "forms/form_keys.h"

namespace vornis {

FieldResult FormKeys::HandleKey(KeyCode key) {
  switch (key) {
    case KeyF10:
      return FieldResult::End(EndCodeOk);
    case KeyEsc:
      return FieldResult::End(EndCodeCancel);
    case KeyTab:
      return FieldResult::Next();
    case KeyShiftTab:
      return FieldResult::Previous();
    default:
      return FieldResult::NotMine();
  }
}

}  // namespace vornis
