#include "browser/sort_dialog.h"

#include <array>

#include "forms/form_button.h"
#include "forms/form_keys.h"
#include "forms/input_form.h"
#include "forms/radio_group.h"
#include "ui/look_settings.h"
#include "ui/saved_cursor.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

// The "Sort on:" lines, in the order of SortKey.
constexpr std::array<SortKey, 5> Keys{SortKey::Natural, SortKey::Name, SortKey::Ext, SortKey::Size,
                                      SortKey::Time};
constexpr std::array<const char*, 5> KeyLabels{"Nat~u~ral DOS", "~N~ame", "~E~xt", "~S~ize",
                                               "~T~ime"};

// Positions inside the window's interior (columns 26-57, rows 3-14 of the screen).
constexpr int KeyGroupX = 3, OrderGroupX = 19, GroupY = 2;
constexpr int ButtonY = 10, OkX = 5, CancelX = 19;

}  // namespace

bool RunSortDialog(SortOrder& choice) {
  // Placed for the design's screen, and so in the middle of a larger one.
  const ScreenWriter::DesignAreaInForce centred;
  const SavedCursor cursor;
  const LookSettings& look = CurrentLook();
  ToolkitWindow window;
  window.SetFrame(25, 2, 58, 15, FrameStyle::Single);
  window.SetTitle(std::string_view("Directory Sort Options"));
  window.SetColours(look.DialogFrame, look.DialogBody, look.DialogTitle, look.DialogFrame);
  window.Draw();

  RadioGroup key(KeyGroupX, GroupY, 15, 6, "Sort on:");
  for (std::size_t i = 0; i < Keys.size(); ++i)
    key.AddLine(KeyLabels[i], HotKeyFromLabel, Keys[i] == choice.Key);
  RadioGroup order(OrderGroupX, GroupY, 14, 3, "Sort Order:");
  order.AddLine("~A~scending", HotKeyFromLabel, !choice.Descending);
  order.AddLine("~D~escending", HotKeyFromLabel, choice.Descending);
  FormButton ok(OkX, ButtonY, "   ~O~K   ", EndCodeOk);
  FormButton cancel(CancelX, ButtonY, " ~C~ancel ", EndCodeCancel);
  ok.SetShadow(true);
  cancel.SetShadow(true);
  FormKeys keys;

  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(keys);
  form.AddField(key);
  form.AddField(order);
  form.AddField(ok);
  form.AddField(cancel);
  const bool accepted = form.Run() == EndCodeOk;

  window.Remove();

  if (accepted) {
    choice.Key = Keys[static_cast<std::size_t>(key.SelectedLine() - 1)];
    choice.Descending = order.SelectedLine() == 2;
  }
  return accepted;
}

}  // namespace vornis
