#include "browser/replace_question.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "common/digit_groups.h"
#include "forms/message_box.h"
#include "forms/question_box.h"
#include "ui/cp437.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/text_fit.h"

namespace vornis {
namespace {

constexpr int ReplaceButton = 0, CancelButton = 1;
// The name's line is at most this wide; a longer name keeps its beginning and its end.
constexpr std::size_t NameRoom = 56;

std::string SizeText(const struct stat& st) {
  const std::int64_t size = st.st_size;
  return GroupDigits(size) + (size == 1 ? " byte" : " bytes");
}

std::string DateText(const struct stat& st) {
  std::tm tm{};
  const std::time_t t = st.st_mtim.tv_sec;
  char text[32] = "an unknown date";
  if (localtime_r(&t, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

}  // namespace

ReplaceAnswer AskBeforeReplacing(const std::string& path) {
  struct stat st {};
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Nothing there, or nothing that can be looked at: the write goes ahead only if it
    // replaces nothing, and meets any fault of the name itself.
    return ReplaceAnswer::NothingThere;
  }
  const std::u32string name = ShortenMiddle(DisplayName(path), NameRoom);
  if (S_ISDIR(st.st_mode)) {
    // No copy replaces a folder: the rename would fail and end the program with its error.
    MessageBox box(FrameStyle::Single, std::u32string(U" Replace File: "));
    box.AddLine(std::u32string());
    box.AddLine(U" " + name + U" is a folder: no copy can replace it. ");
    box.AddLine(Cp437(" Nothing was written. "));
    box.AddLine(std::u32string());
    box.Run();
    KeyboardInput::FlushKeys();
    return ReplaceAnswer::Cancel;
  }
  QuestionBox box(FrameStyle::Single, U" Replace File: ");
  box.AddLine(std::u32string());
  box.AddLine(U" " + name + U" already exists: ");
  box.AddLine(Cp437(" " + SizeText(st) + ", " + DateText(st) + " "));
  box.AddLine(std::u32string());
  box.AddLine(Cp437(" Replace it with the new copy? "));
  box.AddLine(std::u32string());
  box.AddButton(" ~R~eplace ");
  box.AddButton(" ~C~ancel ");
  box.SetFocus(CancelButton);
  const int answer = box.Run();
  // Keys typed ahead of the answer are not meant for what comes after it.
  KeyboardInput::FlushKeys();
  return answer == ReplaceButton ? ReplaceAnswer::Replace : ReplaceAnswer::Cancel;
}

}  // namespace vornis
