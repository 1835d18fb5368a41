#include "kit/window_kit.h"

#include <algorithm>

namespace tl {

namespace {

constexpr std::size_t window_print_limit = 255;

// In mouse mode 1 the mouse is put here at each key read; leaving the band
// around it gives an arrow key.
constexpr int mouse_home_row = 12;
constexpr int mouse_home_column = 40;
constexpr int mouse_up_row = 10;
constexpr int mouse_down_row = 14;
constexpr int mouse_left_column = 36;
constexpr int mouse_right_column = 44;

}  // namespace

// --- Windows ---------------------------------------------------------------

bool WindowKit::open_window(const Rect& rect, BorderStyle style, TextAttr border_attr, TextAttr interior_attr) {
  if (!is_border_style(style)) return false;
  if (rect.top < 0 || rect.left < 0 || rect.bottom >= Screen::rows || rect.right >= Screen::columns) return false;
  const int frame = has_frame(style) ? 1 : 0;
  if (rect.bottom - rect.top < 2 * frame || rect.right - rect.left < 2 * frame) return false;

  Screen& screen = machine_.screen();
  Window window{rect, style, interior_attr, {}, 0, 0, 0, screen.cursor_row(), screen.cursor_column()};
  window.saved.reserve(static_cast<std::size_t>(rect.height() * rect.width()));
  for (int row = rect.top; row <= rect.bottom; ++row)
    for (int column = rect.left; column <= rect.right; ++column) window.saved.push_back(screen.cell(row, column));

  if (frame) draw_frame(rect, style, border_attr);
  screen.fill(rect.top + frame, rect.left + frame, rect.bottom - frame, rect.right - frame, ' ', interior_attr);
  windows_.push_back(std::move(window));
  place_hardware_cursor();
  return true;
}

bool WindowKit::close_window() {
  if (windows_.empty()) return false;
  Screen& screen = machine_.screen();
  const Window& window = windows_.back();
  std::size_t i = 0;
  for (int row = window.rect.top; row <= window.rect.bottom; ++row)
    for (int column = window.rect.left; column <= window.rect.right; ++column)
      screen.put_cell(row, column, window.saved[i++]);
  const int row_before = window.cursor_row_before;
  const int column_before = window.cursor_column_before;
  windows_.pop_back();
  if (const Window* beneath = active()) {
    if (beneath->help_category != 0) help_category_ = beneath->help_category;
    place_hardware_cursor();
  } else {
    screen.set_cursor(row_before, column_before);
  }
  return true;
}

void WindowKit::close_all_windows() {
  while (close_window()) {
  }
}

bool WindowKit::set_title(std::string_view title, TitlePosition position, TextAttr attr) {
  const Window* window = active();
  if (!window || !has_frame(window->style)) return false;
  const int inner_left = window->rect.left + 1;
  const int inner_width = window->rect.width() - 2;
  if (static_cast<int>(title.size()) > inner_width) title = title.substr(0, static_cast<std::size_t>(inner_width));
  const int length = static_cast<int>(title.size());
  int column;
  if (position == TitlePosition::Left)
    column = inner_left;
  else if (position == TitlePosition::Centred)
    column = inner_left + inner_width / 2 - length / 2;
  else
    column = inner_left + inner_width - length;
  for (int i = 0; i < length; ++i)
    machine_.screen().put(window->rect.top, column + i, static_cast<std::uint8_t>(title[static_cast<std::size_t>(i)]),
                          attr);
  return true;
}

Rect WindowKit::interior_of(const Window& window) const {
  const int frame = has_frame(window.style) ? 1 : 0;
  return Rect{window.rect.top + frame, window.rect.left + frame, window.rect.bottom - frame, window.rect.right - frame};
}

Rect WindowKit::window_rect() const { return active() ? active()->rect : Rect{}; }
Rect WindowKit::interior() const { return active() ? interior_of(*active()) : Rect{}; }
BorderStyle WindowKit::border_style() const { return active() ? active()->style : BorderStyle::None; }

void WindowKit::place_hardware_cursor() {
  if (const Window* window = active()) {
    const Rect inside = interior_of(*window);
    machine_.screen().set_cursor(inside.top + window->row, inside.left + window->column);
  }
}

// --- Output into the active window -----------------------------------------

int WindowKit::window_row() const { return active() ? active()->row : 0; }
int WindowKit::window_column() const { return active() ? active()->column : 0; }

bool WindowKit::set_window_cursor(int row, int column) {
  Window* window = active();
  if (!window) return false;
  const Rect inside = interior_of(*window);
  if (row < 0 || column < 0 || row >= inside.height() || column >= inside.width()) return false;
  window->row = row;
  window->column = column;
  place_hardware_cursor();
  return true;
}

void WindowKit::window_print(std::string_view text) {
  if (!active()) return;
  text = text.substr(0, std::min(text.size(), window_print_limit));
  const TextAttr attr = active()->interior_attr;
  for (const char byte : text) {
    if (byte == '\n')
      window_new_line();
    else
      window_put_char(static_cast<std::uint8_t>(byte), attr);
  }
}

void WindowKit::window_put_char(std::uint8_t character, TextAttr attr) {
  Window* window = active();
  if (!window) return;
  const Rect inside = interior_of(*window);
  machine_.screen().put(inside.top + window->row, inside.left + window->column, character, attr);
  if (++window->column >= inside.width())
    window_new_line();
  else
    place_hardware_cursor();
}

void WindowKit::window_new_line() {
  Window* window = active();
  if (!window) return;
  window->column = 0;
  if (window->row + 1 >= interior_of(*window).height())
    window_scroll_up();
  else
    ++window->row;
  place_hardware_cursor();
}

void WindowKit::window_scroll_up() {
  const Window* window = active();
  if (!window) return;
  const Rect inside = interior_of(*window);
  machine_.screen().scroll_up(inside.top, inside.left, inside.bottom, inside.right, 1, window->interior_attr);
}

void WindowKit::window_clear(TextAttr attr) {
  Window* window = active();
  if (!window) return;
  const Rect inside = interior_of(*window);
  machine_.screen().fill(inside.top, inside.left, inside.bottom, inside.right, ' ', attr);
  window->row = 0;
  window->column = 0;
  place_hardware_cursor();
}

void WindowKit::window_print_at(int row, int column, TextAttr attr, std::string_view text) {
  const Window* window = active();
  if (!window) return;
  const Rect inside = interior_of(*window);
  if (row < 0 || row >= inside.height()) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at < 0) continue;
    if (at >= inside.width()) break;
    machine_.screen().put(inside.top + row, inside.left + at, static_cast<std::uint8_t>(text[i]), attr);
  }
}

// --- Absolute drawing ------------------------------------------------------

void WindowKit::print_at(int row, int column, TextAttr attr, std::string_view text) {
  for (const char byte : text) {
    if (column >= Screen::columns) {
      column = 0;
      ++row;
    }
    if (row >= Screen::rows) return;
    machine_.screen().put(row, column, static_cast<std::uint8_t>(byte), attr);
    ++column;
  }
}

void WindowKit::print_char_at(int row, int column, TextAttr attr, std::uint8_t character) {
  machine_.screen().put(row, column, character, attr);
}

void WindowKit::fill(int top, int left, int bottom, int right, std::uint8_t character, TextAttr attr) {
  machine_.screen().fill(top, left, bottom, right, character, attr);
}

void WindowKit::draw_frame(const Rect& rect, BorderStyle style, TextAttr attr) {
  if (!has_frame(style)) return;
  Screen& screen = machine_.screen();
  const auto& chars = frame_characters(style);
  screen.put(rect.top, rect.left, chars[TopLeft], attr);
  screen.put(rect.top, rect.right, chars[TopRight], attr);
  screen.put(rect.bottom, rect.left, chars[BottomLeft], attr);
  screen.put(rect.bottom, rect.right, chars[BottomRight], attr);
  for (int column = rect.left + 1; column < rect.right; ++column) {
    screen.put(rect.top, column, chars[Top], attr);
    screen.put(rect.bottom, column, chars[Bottom], attr);
  }
  for (int row = rect.top + 1; row < rect.bottom; ++row) {
    screen.put(row, rect.left, chars[LeftSide], attr);
    screen.put(row, rect.right, chars[RightSide], attr);
  }
}

void WindowKit::set_cursor(int row, int column) { machine_.screen().set_cursor(row, column); }

void WindowKit::set_cursor_shape(CursorShape shape) { machine_.screen().set_cursor_shape(shape); }

// --- Help category ---------------------------------------------------------

void WindowKit::set_help_category(int category) {
  help_category_ = category;
  if (Window* window = active()) window->help_category = category;
}

// --- Keys ------------------------------------------------------------------

bool WindowKit::bind_hot_key(KeyCode key, HotKeyRoutine routine) {
  for (auto& [bound, existing] : hot_keys_) {
    if (bound == key) {
      existing = std::move(routine);
      return true;
    }
  }
  hot_keys_.emplace_back(key, std::move(routine));
  return true;
}

void WindowKit::unbind_hot_key(KeyCode key) {
  std::erase_if(hot_keys_, [key](const auto& entry) { return entry.first == key; });
}

bool WindowKit::hot_key_bound(KeyCode key) const {
  return std::any_of(hot_keys_.begin(), hot_keys_.end(), [key](const auto& entry) { return entry.first == key; });
}

void WindowKit::set_hot_keys_aside() {
  hot_keys_aside_.push_back(std::move(hot_keys_));
  hot_keys_.clear();
}

void WindowKit::restore_hot_keys() {
  if (hot_keys_aside_.empty()) return;
  hot_keys_ = std::move(hot_keys_aside_.back());
  hot_keys_aside_.pop_back();
}

bool WindowKit::run_hot_key(KeyCode key) {
  for (const auto& [bound, routine] : hot_keys_) {
    if (bound != key) continue;
    const HotKeyRoutine run = routine;  // the routine may unbind itself
    Screen& screen = machine_.screen();
    const int row = screen.cursor_row();
    const int column = screen.cursor_column();
    const CursorShape shape = screen.cursor_shape();
    if (run) run();
    screen.set_cursor(row, column);
    screen.set_cursor_shape(shape);
    return true;
  }
  return false;
}

KeyCode WindowKit::next_input(bool mouse_moves) {
  Keyboard& keyboard = machine_.keyboard();
  if (!mouse_found_ || mouse_mode_ != MouseMode::Keys) return keyboard.read_key();
  if (!keyboard.key_waiting()) keyboard.set_mouse_position(mouse_home_row, mouse_home_column);
  for (;;) {
    if (keyboard.key_waiting()) return keyboard.read_key();
    const MouseStatus mouse = keyboard.mouse_status();
    if (mouse.left_releases > 0) {
      if (mouse.left_release_row >= 0 && mouse.left_release_column >= 0)
        clicked_cell_ = ScreenCell{mouse.left_release_row, mouse.left_release_column};
      return key::Enter;
    }
    if (mouse.right_releases > 0) return key::Esc;
    if (mouse_moves) {
      if (mouse.row <= mouse_up_row) return key::Up;
      if (mouse.row >= mouse_down_row) return key::Down;
      if (mouse.column <= mouse_left_column) return key::Left;
      if (mouse.column >= mouse_right_column) return key::Right;
    }
    keyboard.wait_for_input();
  }
}

KeyCode WindowKit::read_key() {
  for (;;) {
    clicked_cell_.reset();
    if (const auto queued = key_queue_.pop()) return *queued;
    const KeyCode key = next_input(true);
    if (!run_hot_key(key)) return key;
  }
}

KeyCode WindowKit::wait_key() {
  machine_.keyboard().flush();
  return next_input(false);
}

// --- Mouse -----------------------------------------------------------------

void WindowKit::mouse_init() {
  mouse_found_ = machine_.keyboard().mouse_reset();
  machine_.keyboard().set_mouse_reporting(mouse_found_ && mouse_mode_ != MouseMode::None);
}

void WindowKit::set_mouse_mode(MouseMode mode) {
  mouse_mode_ = mode;
  machine_.keyboard().set_mouse_reporting(mouse_found_ && mouse_mode_ != MouseMode::None);
}

}  // namespace tl
