#include "info/info_pages.h"

namespace tl {

namespace {

// The texts are indented three columns; headings, command examples and the
// short last line of a paragraph are centred in the 78-column interior.

constexpr std::string_view page_1[] = {
    "   The SET and PATH commands of DOS 5.0 display at most the first 128 bytes",
    "   of a variable. A longer value stays in the environment in full and",
    "   reaches every program that reads it; only its end is missing from the",
    "   screen. The limit is seldom met, because a line typed at the DOS prompt",
    "   holds no more than 127 characters, and so a variable set from the",
    "   command line is shorter than 128 bytes anyway.",
};

constexpr std::string_view page_2[] = {
    "   Every command processor keeps an environment of its own: a block of",
    "   memory holding strings of the form NAME=value, such as PATH, PROMPT and",
    "   COMSPEC, and every variable made with the SET command. The copy that",
    "   belongs to the command processor now running is the active environment.",
    "   PATH, PROMPT and SET change it, and each program started from the prompt",
    "                           is handed a copy of it.",
};

constexpr std::string_view page_3[] = {
    "   When DOS loads a program (function 4Bh, EXEC), it allocates a new memory",
    "   block and copies the parent's environment into it. This copy is the",
    "   program environment. Its segment is stored in the word at offset 2Ch of",
    "   the program's PSP, the program segment prefix; from DOS 3.0 on, a word",
    "   count and the full name of the program's file follow the strings.",
    "   The copy is short-lived. A program may change it, but the changes never",
    "   reach the parent, and DOS frees the block when the program ends. The",
    "   documented services of DOS reach only this copy: function 62h returns",
    "   the program's own PSP, and the PSP names its program environment. No",
    "   documented service leads to the environment of the command processor",
    "                          that started the program.",
};

constexpr std::string_view page_4[] = {
    "   At boot DOS starts the command processor named in the SHELL line of",
    "   CONFIG.SYS, normally COMMAND.COM. This first, or root, command processor",
    "   builds the root environment, and AUTOEXEC.BAT fills it.",
    "   A secondary command processor, started from the prompt or by a program",
    "   that shells out to DOS, receives a copy of its parent's environment and",
    "   makes that copy its active environment. What is changed there is lost at",
    "   EXIT. A program that wants to show or change the PATH that will still be",
    "   in force after it ends must therefore find the active environment of the",
    "   command processor that started it, not its own copy.",
};

constexpr std::string_view page_5[] = {
    "   DOS hands out memory in paragraphs of 16 bytes, and an environment is a",
    "   memory block like any other (function 48h allocates a block, 49h frees",
    "   it, 4Ah changes its size). Right in front of every block lies a memory",
    "   control block, the MCB: one paragraph that DOS keeps for itself. Its",
    "   first byte identifies it: the letter M for a block within the chain, Z",
    "                             for the last block.",
    "         Offset   Size      Contents",
    "           0      byte      M, or Z for the last block",
    "           1      word      owner: PSP segment, 0 when free",
    "           3      word      size in paragraphs",
    "           8      8 bytes   owner's name (DOS 4.0 and later)",
};

constexpr std::string_view page_6[] = {
    "   The word at offset 1 of the MCB names the owner of the block: the",
    "   segment of the PSP of the program that asked for it, stored low byte",
    "   first like every word on the 8086. A program owns both its own memory",
    "   block and its program environment, and DOS frees both when it ends.",
    "   When a block is freed, DOS sets its owner to 0 and changes nothing else.",
    "   A free block in the middle of the chain stays where it is, marked by the",
    "   zero owner, until DOS joins it to a free neighbour or hands it out to",
    "                    the next program that asks for memory.",
};

constexpr std::string_view page_7[] = {
    "   The word at offset 3 gives the size of the block in paragraphs, the",
    "   control block itself not counted. The next MCB therefore lies at this",
    "   MCB's segment plus the size plus 1, and DOS walks the chain that way",
    "   until it meets the Z. The undocumented service 52h of interrupt 21h",
    "   returns the DOS list of lists in ES:BX; the word just before it, at",
    "   ES:BX-2, holds the segment of the first MCB.",
};

constexpr std::string_view page_8[] = {
    "   From DOS 4.0 on, the last eight bytes of a control block hold the name",
    "   of the owner: the file name of the program without its extension, padded",
    "   with zero bytes when it is shorter than eight characters.",
    "   DOS 5.0 can also load programs into upper memory blocks above 640K. The",
    "   chain then goes on past the end of conventional memory: a control block",
    "   there, owned by DOS, spans the video area as one block that is never",
    "   free, and the walk steps over it into the upper memory blocks.",
};

constexpr std::string_view page_9[] = {
    "   The root command processor is its own parent: the word at offset 16h of",
    "   its PSP holds its own segment. When its word at 2Ch is 0, its active",
    "   environment is the memory block right after it, in every DOS version.",
};

constexpr std::string_view page_10[] = {
    "   A command processor that is not the root receives a program environment",
    "   from DOS like any other program, and where its active environment lies",
    "   depends on the version. Up to DOS 3.1 it simply uses that program",
    "   environment. From DOS 3.2 on, COMMAND.COM allocates a block of its own",
    "   right behind itself, copies the environment into it, and makes that",
    "   block its active environment. The copy that DOS gave it at loading is",
    "                     then no longer the one that counts.",
};

constexpr std::string_view page_11[] = {
    "   Before DOS 3.3 the word at offset 2Ch of a command processor's PSP is 0",
    "   or names the program environment that DOS gave it, which under DOS 3.2",
    "   is not the active one. From DOS 3.3 on it names the active environment.",
    "   Hence the rule for finding the active environment:",
    "      the word at 2Ch is 0, or DOS 3.2:  the next block in memory",
    "      otherwise:                         the block that the word names",
    "   TL /SIZE follows this rule to find the root environment.",
};

constexpr std::string_view page_12[] = {
    "   Changing the PATH is a chore. To add or remove one directory you retype",
    "   the whole list, and one typing error hides a directory without a word of",
    "   warning. Batch files that set a PATH for each task help a little, but",
    "   they multiply, and every one must be edited when a directory moves.",
    "   A line at the DOS prompt holds no more than 127 characters, so a long",
    "   PATH cannot be typed at all; and on large networked installations, with",
    "   many drives and many directories, PATHs grow long and change often.",
    "   This program takes the chore away. It keeps twenty paths in a menu,",
    "   edits the current PATH in place, and adds or deletes a single directory",
    "                            from the command line:",
    "                                TL /A C:\\UTILS",
};

constexpr std::string_view page_13[] = {
    "                               THE PATH COMMAND",
    "",
    "   When a command is not one of its internal commands, COMMAND.COM looks",
    "   for a file of that name with the extension COM, EXE or BAT, in this",
    "   order, first in the current directory and then in each directory of the",
    "   PATH, from left to right. The first file found is run.",
    "   The PATH is searched only when a program is to be run. A data file that",
    "   a program opens is not looked for along it, nor is an overlay or a help",
    "                     file that the program loads itself.",
    "",
    "   The PATH command sets the list of directories:",
    "                     PATH [drive:]path[;[drive:]path...]",
    "   PATH without a parameter shows the list, and PATH ; clears it. The",
    "   command stores the list as the string PATH= and the directories in the",
    "   active environment, the same place where SET stores its strings, so PATH",
    "   C:\\DOS and SET PATH=C:\\DOS come to the same.",
};

constexpr std::string_view page_14[] = {
    "                     HOW LARGE SHOULD THE ENVIRONMENT BE?",
    "",
    "   Unless told otherwise, DOS 3.2 to 4.01 gives the root environment 160",
    "   bytes, DOS 5.0 gives it 256. A PATH, a PROMPT and COMSPEC soon fill it,",
    "         next SET fails with the message \"Out of environment space\".",
    "",
    "   Sizes from 1024 to 4096 bytes are typical, and 2048 bytes is a sound",
    "   choice. Make it no larger than needed, though: each time a program",
    "   shells out to DOS, the environment is copied for the new command",
    "   processor, and every copy takes its share of the 640K.",
    "",
    "   From DOS 3.20 on, the size is set in the SHELL line of CONFIG.SYS:",
    "                 SHELL=C:\\DOS\\COMMAND.COM C:\\DOS\\ /E:2048 /P",
    "   The directory after the program's name tells COMMAND.COM where to reload",
    "   itself from; COMSPEC is set from it. /E:2048 asks for an environment of",
    "   2048 bytes; DOS rounds the number up to whole paragraphs of 16 bytes. /P",
    "   makes the command processor permanent: it runs AUTOEXEC.BAT and cannot",
    "   be left with EXIT. Without /P, AUTOEXEC.BAT is not run. The new size",
    "   takes effect when the computer is started again.",
};

constexpr std::string_view page_15[] = {
    "   A size can be tried out before CONFIG.SYS is changed: start a secondary",
    "   command processor with the size in question, for instance",
    "                               COMMAND /E:2048",
    "   It starts with a copy of the current variables in an environment of the",
    "   size asked for. Try SET, PATH and the programs that need room in the",
    "   environment there, and watch for the message \"Out of environment space\".",
    "   EXIT then ends the secondary command processor and brings the old",
    "                         environment back unchanged.",
    "",
    "   From DOS 3.20 on, the number after /E: is a count of bytes, from 160 to",
    "   32768, and DOS rounds it up to a whole number of paragraphs. DOS 3.10",
    "   counts /E in paragraphs of 16 bytes instead, so the same range reads 10",
    "                      to 2048 there. The CONFIG.SYS line",
    "                        SHELL=C:\\COMMAND.COM /E:62 /P",
    "   therefore asks DOS 3.10 for an environment of 992 bytes. Before DOS",
    "                    3.10, COMMAND.COM knows no /E at all.",
    "",
    "   Replacement command processors such as 4DOS have a syntax of their own",
    "   for the size of the environment, as for much else, and they need not",
    "   keep their environment where COMMAND.COM does; see their manuals.",
    "",
};

}  // namespace

const std::array<InfoPage, info_page_count> info_pages = {{
    {7, 16, page_1},   // what SET and PATH display
    {7, 16, page_2},   // the active environment
    {4, 17, page_3},   // the program environment
    {7, 18, page_4},   // the root environment and secondary command processors
    {4, 17, page_5},   // environments as memory blocks; the memory control block
    {6, 17, page_6},   // the owner field
    {7, 16, page_7},   // the paragraph count and the chain
    {7, 16, page_8},   // the owner's name; upper memory
    {8, 15, page_9},   // the root command processor
    {7, 16, page_10},  // a secondary command processor
    {7, 16, page_11},  // offset 2Ch and the rule that finds the environment
    {4, 17, page_12},  // why changing the PATH is a chore
    {3, 21, page_13},  // the PATH command
    {0, 22, page_14},  // the environment size
    {0, 23, page_15},  // trying a size; the limits of /E
}};

}  // namespace tl
