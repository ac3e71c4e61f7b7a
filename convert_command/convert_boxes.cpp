#include "convert_command/convert_boxes.h"

#include <initializer_list>
#include <string_view>

#include "forms/message_box.h"
#include "ui/screen_writer.h"

namespace vornis {
namespace {

void ShowErrorBox(std::initializer_list<std::string_view> lines) {
  MessageBox box(FrameStyle::Single, " Convert Error: ");
  for (std::string_view line : lines) box.AddLine(line);
  box.SetButton("  ~O~K  ");
  box.Run();
}

}  // namespace

void ShowNotAnImageBox() {
  ShowErrorBox({"", " The item you selected is not a ", " recognizable cartridge format. ", "",
                " Check the file and try again.  ", ""});
}

void ShowChangedBox() {
  ShowErrorBox({"", " The item you selected has      ", " changed since it was listed.   ", "",
                " Nothing was written.           ", ""});
}

void ShowForeignLinkBox() {
  ShowErrorBox({"", " The item you selected is a     ", " link of another user's, in a   ",
                " folder of another user's.      ", "", " Nothing was written.           ", ""});
}

void ShowOrderUnknownBox() {
  ShowErrorBox({"", " The order of this image's      ", " blocks cannot be told: its     ",
                " copier may have interleaved it.", "", " Nothing was written.           ", ""});
}

void ShowSameFileBox() {
  ShowErrorBox({"", " This image already has the     ", " name of the layout you chose.  ", "",
                " Nothing was written.           ", ""});
}

}  // namespace vornis
