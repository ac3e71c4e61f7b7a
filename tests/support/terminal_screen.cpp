#include "tests/support/terminal_screen.h"

#include <vterm.h>

#include <array>
#include <cstdio>

#include "common/utf8.h"
#include "tests/support/column_ruler.h"

namespace vornis::test {

namespace {

// DOS colour k is drawn as palette index DosToPalette[k].
constexpr std::array<int, 16> DosToPalette = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int PaletteIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

}  // namespace

int DosColour(int paletteIndex) {
  for (std::size_t k = 0; k < DosToPalette.size(); ++k)
    if (DosToPalette[k] == paletteIndex) return static_cast<int>(k);
  return -1;
}

int DosAttr(const TermCell& cell) {
  const int fg = DosColour(cell.Fg);
  const int bg = DosColour(cell.Bg);
  if (fg < 0 || bg < 0 || bg > 7) return -1;
  return bg * 16 + fg;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

struct TerminalScreen::Callbacks {
  static int Damage(VTermRect, void*) { return 1; }
  static int MoveCursor(VTermPos, VTermPos, int, void*) { return 1; }
  static int Bell(void* user) {
    ++static_cast<TerminalScreen*>(user)->bells_;
    return 1;
  }
  static int Resize(int, int, void*) { return 1; }
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible_ = val->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altScreen_ = val->boolean != 0;
        break;
      case VTERM_PROP_TITLE:
        self->title_ = val->string ? val->string : "";
        break;
      case VTERM_PROP_ICONNAME:
        self->iconName_ = val->string ? val->string : "";
        break;
      case VTERM_PROP_REVERSE:
        self->reverse_ = val->boolean != 0;
        break;
      case VTERM_PROP_MOUSE:
        self->mouse_ = val->number;
        break;
      default:
        break;
    }
    return 1;
  }
  static void Output(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->sink_) self->sink_(std::string_view(s, len));
  }
};

TerminalScreen::TerminalScreen(int cols, int rows) : cols_(cols), rows_(rows) {
  static const VTermScreenCallbacks callbacks = {
      .damage = &Callbacks::Damage,
      .moverect = nullptr,
      .movecursor = &Callbacks::MoveCursor,
      .settermprop = &Callbacks::SetTermProp,
      .bell = &Callbacks::Bell,
      .resize = &Callbacks::Resize,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() {
  vterm_free(vt_);
}

void TerminalScreen::SetReplySink(std::function<void(std::string_view)> sink) {
  sink_ = std::move(sink);
}

void TerminalScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void TerminalScreen::Press(Key key, unsigned mods) {
  VTermKey k = VTERM_KEY_NONE;
  switch (key) {
    case Key::Enter:
      k = VTERM_KEY_ENTER;
      break;
    case Key::Escape:
      k = VTERM_KEY_ESCAPE;
      break;
    case Key::Tab:
      k = VTERM_KEY_TAB;
      break;
    case Key::Backspace:
      k = VTERM_KEY_BACKSPACE;
      break;
    case Key::Up:
      k = VTERM_KEY_UP;
      break;
    case Key::Down:
      k = VTERM_KEY_DOWN;
      break;
    case Key::Left:
      k = VTERM_KEY_LEFT;
      break;
    case Key::Right:
      k = VTERM_KEY_RIGHT;
      break;
    case Key::Insert:
      k = VTERM_KEY_INS;
      break;
    case Key::Delete:
      k = VTERM_KEY_DEL;
      break;
    case Key::Home:
      k = VTERM_KEY_HOME;
      break;
    case Key::End:
      k = VTERM_KEY_END;
      break;
    case Key::PageUp:
      k = VTERM_KEY_PAGEUP;
      break;
    case Key::PageDown:
      k = VTERM_KEY_PAGEDOWN;
      break;
    default:
      k = static_cast<VTermKey>(
          VTERM_KEY_FUNCTION(static_cast<int>(key) - static_cast<int>(Key::F1) + 1));
      break;
  }
  vterm_keyboard_key(vt_, k, static_cast<VTermModifier>(mods));
}

void TerminalScreen::Click(int col, int row, int button) {
  vterm_mouse_move(vt_, row - 1, col - 1, VTERM_MOD_NONE);
  vterm_mouse_button(vt_, button, true, VTERM_MOD_NONE);
  if (button < 4) vterm_mouse_button(vt_, button, false, VTERM_MOD_NONE);
}

void TerminalScreen::Type(char32_t c, unsigned mods) {
  vterm_keyboard_unichar(vt_, static_cast<std::uint32_t>(c), static_cast<VTermModifier>(mods));
}

void TerminalScreen::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
}

TermCell TerminalScreen::At(int col, int row) const {
  TermCell out;
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell)) return out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    if (cell.chars[i] == static_cast<std::uint32_t>(-1)) break;
    out.Chars += static_cast<char32_t>(cell.chars[i]);
  }
  out.Width = cell.width;
  out.Fg = PaletteIndex(cell.fg, true);
  out.Bg = PaletteIndex(cell.bg, false);
  out.Bold = cell.attrs.bold != 0;
  out.Underline = cell.attrs.underline != 0;
  out.Reverse = cell.attrs.reverse != 0;
  out.Blink = cell.attrs.blink != 0;
  return out;
}

std::string TerminalScreen::Text(int col, int row, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= cols_; ++c) {
    const TermCell cell = At(c, row);
    // The cell after a wide character belongs to it.
    if (c > 1 && cell.Chars.empty() && At(c - 1, row).Width == 2) continue;
    if (cell.Chars.empty()) out += ' ';
    for (char32_t ch : cell.Chars) AppendUtf8(out, ch);
  }
  return out;
}

int TerminalScreen::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int TerminalScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string TerminalScreen::Dump() const {
  std::string out;
  out += "    " + ColumnRuler(cols_) + "\n";
  char label[32];
  for (int r = 1; r <= rows_; ++r) {
    std::snprintf(label, sizeof label, "%3d|", r);
    out += label + RowText(r) + "|\n";
  }
  std::snprintf(label, sizeof label, "%d,%d", CursorCol(), CursorRow());
  out += std::string("cursor ") + label + (cursorVisible_ ? " visible" : " hidden") +
         (altScreen_ ? ", alternate screen" : ", main screen") + ", title \"" + title_ + "\"\n";
  return out;
}

}  // namespace vornis::test
