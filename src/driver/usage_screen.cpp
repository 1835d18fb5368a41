#include "driver/usage_screen.h"

#include "dos/program_title.h"

namespace tl {

// "Trelvane" in double verticals and single horizontals, a fine rule under
// it and a double rule below that. Every text starts a line of its own.
const std::array<std::string_view, 7> usage_banner = {
    "\n\r\n\r   \xC4\xC4\xD2\xC4\xC4            \xD2",
    "\n\r     \xBA  \xD6\xC4\xC4\xB7  \xD6\xC4\xC4\xB7  \xBA    \xD2   \xD2  \xD6\xC4\xC4\xB7  \xD2\xC4\xC4\xB7  "
    "\xD6\xC4\xC4\xB7",
    "\n\r     \xBA  \xBA  \xBD  \xC7\xC4\xC4\xBD  \xBA    \xBA   \xBA  \xD6\xC4\xC4\xB6  \xBA  \xBA  \xC7\xC4\xC4\xBD",
    "\n\r     \xBA  \xBA     \xBA     \xBA    \xD3\xB7 \xD6\xBD  \xBA  \xBA  \xBA  \xBA  \xBA",
    "\n\r     \xD0  \xD0     \xD3\xC4\xC4   \xD3\xC4\xC4   \xD3\xC4\xBD   \xD3\xC4\xC4\xD0  \xD0  \xD0  \xD3\xC4\xC4",
    "\n\r   "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "\n\r           \xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD",
};

namespace {
const std::string usage_version_text = "\n    " + std::string(program_version);
}  // namespace
const std::string_view usage_version_line = usage_version_text;

const std::array<std::string_view, 11> usage_lines = {
    "\n\n\n            Usage:   TL [option/path] [path]         ",
    "\n\n          TL             Pulls up a path menu          ",
    "\n          TL /INFO       Advanced Path Info              ",
    "\n          TL /SIZE       Show environment size and info  ",
    "\n          TL /Q          Quick Edit the current PATH     ",
    "\n          TL /E          Allows editing menu paths       ",
    "\n          TL /A [dir]    Add a directory to path         ",
    "\n          TL /D [dir]    Delete a directory from path    ",
    "\n          TL /S          Shows current path              ",
    "\n          TL [path]      Insert new path into environment",
    "\n          TL /?          Help screen                     \n",
};

// No banner, no colour and nothing written to the screen: the text must read
// the same through a pipe (tl --help | less) and fit one terminal screen.
std::string host_help_text(DirectorySeparator separator) {
  const std::string path_word = separator == DirectorySeparator::Slash
                                    ? "  tl PATH          makes PATH the PATH: a word holding ';' or '/'\n"
                                    : "  tl PATH          makes PATH the PATH: a word holding ';' or '\\'\n";
  return "Usage: tl [COMMAND [DIRECTORY]], or tl PATH\n"
         "Picks, edits or changes the PATH of the shell that runs tl.\n"
         "\n"
         "  tl               the path menu of the twenty stored paths\n" +
         path_word +
         "  tl /A DIR        adds DIR at the end of the PATH\n"
         "  tl /D DIR        removes DIR from the PATH\n"
         "  tl /Q            edits the current PATH\n"
         "  tl /E            edits the stored paths\n"
         "  tl /S            shows the current PATH (exit code 1)\n"
         "  tl /SIZE         the environment's size and how full it is\n"
         "  tl /INFO         pages of information on DOS environments\n"
         "  tl /?            the list of commands as DOS showed it (exit code 1)\n"
         "  tl --undo        puts back the PATH from before the last change\n"
         "  tl --export      writes the stored paths to standard output\n"
         "  tl --import FILE stores the paths in FILE (-: standard input)\n"
         "  tl --use N       makes stored path N (1 to 20) the PATH\n"
         "  tl --check [N]   says what is wrong in the PATH, or in stored path N\n"
         "  tl --version     the version\n"
         "  tl --help        this list\n"
         "\n"
         "Options may be written in small letters: /q is /Q. F1 shows the help of\n"
         "each screen.\n";
}

void show_usage(Machine& machine) {
  UsageRandom random(static_cast<std::uint16_t>(machine.dos().time_in_seconds() & 0xFFFF));
  ConsoleIo& console = machine.console();
  console.set_text_colour(usage_colour(random.draw()));
  for (const std::string_view text : usage_banner) console.write(text);
  console.write_standard_output(usage_version_line);
  for (const std::string_view line : usage_lines) console.write_standard_output(line);
  machine.dos().exit(1);
}

}  // namespace tl
