// tl-rendered-pictures: renders each picture in a folder with rsvg-convert
// and checks that every glyph landed in its own cell, as a terminal shows
// it: a cell with a glyph has ink of it inside the cell, and a blank cell
// has none of any glyph. A renderer that laid a run of glyphs by the font's
// advance instead of by cell would push a frame's corner into the blank
// cell beside it.
//
//   tl-rendered-pictures RSVG_CONVERT HELP_FILE FOLDER WORK
//
// Exit code 0 when every picture lines up, 1 when one does not, 2 when a
// picture cannot be rendered or read, 77 when RSVG_CONVERT is empty (the
// program is not installed; the test is then skipped).

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pictures.h"
#include "svg_screen.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

constexpr int width = Screen::columns * svg_cell_width;
constexpr int height = Screen::rows * svg_cell_height;

// A pixel is ink where it has moved from the cell's background towards a
// glyph's colour: in a glyph's cell by two fifths of the way, in a blank
// cell by this much in a channel, which the darkest pair of the palette's
// colours (85 apart) passes at half cover.
constexpr int blank_ink_threshold = 40;

int glyph_ink_threshold(const std::array<int, 3>& foreground, const std::array<int, 3>& background) {
  int contrast = 0;
  for (std::size_t c = 0; c < 3; ++c) contrast = std::max(contrast, std::abs(foreground[c] - background[c]));
  return contrast * 2 / 5;
}

struct Rectangle {
  int left, top, right, bottom;  // pixels, right and bottom excluded
};

// Where a cell's glyph must leave ink: all but the cell's outer pixel,
// which a glyph a little wider than the cell may share with its neighbour.
Rectangle glyph_area(int row, int column) {
  const int x = column * svg_cell_width;
  const int y = row * svg_cell_height;
  return {x + 1, y + 1, x + svg_cell_width - 1, y + svg_cell_height - 1};
}

// Where no other cell's glyph may reach: the middle of the cell, clear of
// the strokes of frames that join at its edges and of the lines above and
// below.
Rectangle inner_area(int row, int column) {
  const int x = column * svg_cell_width;
  const int y = row * svg_cell_height;
  return {x + 2, y + 3, x + svg_cell_width - 2, y + svg_cell_height - 3};
}

class Rendering {
 public:
  explicit Rendering(std::vector<unsigned char> rgb) : rgb_(std::move(rgb)) {}

  bool has_ink(const Rectangle& area, const std::array<int, 3>& background, int threshold) const {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        for (std::size_t c = 0; c < 3; ++c)
          if (std::abs(rgb_[at + c] - background[c]) > threshold) return true;
      }
    return false;
  }

 private:
  std::vector<unsigned char> rgb_;
};

std::optional<Rendering> read_png(const fs::path& path, std::string& problem) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
    problem = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  if (!read || image.width != width || image.height != height) {
    problem = read ? "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                         " pixels, not " + std::to_string(width) + " x " + std::to_string(height)
                   : image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return Rendering(std::move(rgb));
}

// What is wrong with the rendering of the screen, a line for each cell.
std::vector<std::string> misplaced_cells(const Screen& screen, bool cursor, const Rendering& rendering) {
  std::vector<std::string> faults;
  for (int row = 0; row < Screen::rows; ++row)
    for (int column = 0; column < Screen::columns; ++column) {
      if (cursor && row == screen.cursor_row() && column == screen.cursor_column()) continue;
      const Cell cell = screen.cell(row, column);
      const CellColours colours = cell_colours(cell);
      const std::array<int, 3> background = dos_colour_rgb(colours.background);
      const std::string where = "row " + std::to_string(row) + ", column " + std::to_string(column);
      if (blank_glyph(cell.character)) {
        if (rendering.has_ink(inner_area(row, column), background, blank_ink_threshold))
          faults.push_back(where + ": a glyph reaches into this blank cell");
      } else if (colours.foreground != colours.background &&
                 !rendering.has_ink(glyph_area(row, column), background,
                                    glyph_ink_threshold(dos_colour_rgb(colours.foreground), background))) {
        faults.push_back(where + ": its glyph is not in its cell");
      }
    }
  return faults;
}

std::string quoted(const fs::path& path) {
  std::string word = "'";
  for (const char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace
}  // namespace tl

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 5) {
    std::fputs("usage: tl-rendered-pictures RSVG_CONVERT HELP_FILE FOLDER WORK\n", stderr);
    return 2;
  }
  const std::string renderer = argv[1];
  if (renderer.empty()) {
    std::puts("rsvg-convert is not installed: the pictures are not rendered");
    return 77;
  }
  const std::optional<std::string> help_file = tl::read_file(argv[2]);
  if (!help_file) {
    std::fprintf(stderr, "tl-rendered-pictures: cannot read the help file %s\n", argv[2]);
    return 2;
  }
  const fs::path folder = argv[3];
  const fs::path work = argv[4];
  std::error_code error;
  fs::create_directories(work, error);
  int misplaced = 0;
  for (const tl::Picture& picture : tl::pictures()) {
    const fs::path png = work / fs::path(picture.file).replace_extension(".png");
    fs::remove(png, error);
    const std::string command =
        tl::quoted(renderer) + " -o " + tl::quoted(png) + " " + tl::quoted(folder / picture.file);
    std::string problem;
    std::optional<tl::Rendering> rendering;
    if (std::system(command.c_str()) == 0)
      rendering = tl::read_png(png, problem);
    else
      problem = "rsvg-convert failed";
    if (!rendering) {
      std::fprintf(stderr, "tl-rendered-pictures: %s: %s\n", picture.file, problem.c_str());
      return 2;
    }
    tl::VirtualMachine vm;
    tl::draw_picture(vm, picture, *help_file);
    const std::vector<std::string> faults = tl::misplaced_cells(vm.screen, vm.script_ran_out, *rendering);
    for (std::size_t i = 0; i < faults.size() && i < 5; ++i)
      std::fprintf(stderr, "tl-rendered-pictures: %s, %s\n", picture.file, faults[i].c_str());
    if (faults.size() > 5)
      std::fprintf(stderr, "tl-rendered-pictures: %s: %zu cells more\n", picture.file, faults.size() - 5);
    if (!faults.empty()) ++misplaced;
  }
  return misplaced == 0 ? 0 : 1;
}
