#include "ui/text_fit.h"

#include <algorithm>

#include "ui/screen.h"

namespace vornis {

std::u32string FitCells(std::u32string_view glyphs, std::size_t cells) {
  if (glyphs.size() <= cells)
    return std::u32string(glyphs) + std::u32string(cells - glyphs.size(), U' ');
  if (cells == 0) return {};
  std::size_t keep = cells - 1;
  std::u32string out(glyphs.substr(0, keep));
  // The first half of a wide character whose second half falls away goes as well.
  if (keep > 0 && glyphs[keep] == WideTail) out.back() = U' ';
  out.push_back(CutMark);
  return out;
}

std::u32string ShortenMiddle(std::u32string_view glyphs, std::size_t cells) {
  if (glyphs.size() <= cells) return std::u32string(glyphs);
  if (cells < 3) return FitCells(glyphs, cells);
  const std::size_t room = cells - 1;  // one cell for the mark
  const std::size_t dot = glyphs.rfind(U'.');
  const std::size_t ext = (dot == std::u32string_view::npos || dot == 0) ? 0 : glyphs.size() - dot;
  // The end, which tells names of one series apart, gets the odd cell.
  const std::size_t tail = std::min(room - 1, std::max((room + 2) / 2, ext));
  std::size_t head = room - tail;
  std::size_t from = glyphs.size() - tail;
  // Neither part splits a wide character: a half that would stand alone goes.
  if (glyphs[head] == WideTail) --head;
  while (from < glyphs.size() && glyphs[from] == WideTail) ++from;
  std::u32string out(glyphs.substr(0, head));
  out.push_back(CutMark);
  out.append(glyphs.substr(from));
  return out;
}

std::u32string FitMiddle(std::u32string_view glyphs, std::size_t cells) {
  return FitCells(ShortenMiddle(glyphs, cells), cells);
}

}  // namespace vornis
