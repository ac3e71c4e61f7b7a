/*
 * Breaks texts into lines at blanks, filling each line as far as it goes, and shows them in a
 * message box, each text starting on a new line.
 */
#include "shell/wrapped_box.h"

#include "forms/message_box.h"
#include "ui/keyboard_input.h"
#include "ui/text_fit.h"

namespace vornis {

std::vector<std::u32string> WrappedLines(const std::u32string& text, std::size_t width) {
  std::vector<std::u32string> lines;
  std::u32string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(U' ', at);
    if (end == std::u32string::npos) end = text.size();
    std::u32string word = text.substr(at, end - at);
    // The 1 is the blank between words: at width 10, "patch" and "made" make 5 + 1 + 4 = 10 and
    // share a line, while a five-letter word would start the next. The outer blanks are not
    // counted.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(U" " + line + U" ");
      line.clear();
    }
    if (!line.empty()) line += U' ';
    line += word.size() > width ? ShortenMiddle(word, width) : word;
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(U" " + line + U" ");
  return lines;
}

void ShowWrappedBox(const char* title, const std::vector<std::u32string>& texts,
                    std::size_t width) {
  MessageBox box(FrameStyle::Single, title);
  box.AddLine(std::u32string());
  for (const std::u32string& text : texts)
    for (std::u32string& line : WrappedLines(text, width)) box.AddLine(std::move(line));
  box.AddLine(std::u32string());
  box.Run();
  KeyboardInput::FlushKeys();
}

}  // namespace vornis
