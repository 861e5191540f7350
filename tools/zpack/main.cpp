// zpack: the archive appended to the demo's executable, and single packed ("dlz") files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zpack/commands.h"

namespace {

constexpr const char* usage_text =
    "usage: zpack list EXE\n"
    "       zpack extract EXE DIR\n"
    "       zpack build PROGRAM -o OUT FILE...\n"
    "       zpack pack [--greedy] FILE -o FILE.dlz\n"
    "       zpack unpack FILE.dlz -o FILE\n"
    "\n"
    "  list     name, packed and unpacked size and offset of every archive member\n"
    "  extract  writes every member, unpacked, into DIR (made if missing)\n"
    "  build    PROGRAM's image (without any archive it already carries), then the\n"
    "           archive of the FILEs; a FILE that is a folder stands for every file\n"
    "           in it; OUT may be PROGRAM itself\n"
    "  pack     one file as a packed file; --greedy takes the longest copy at each\n"
    "           position instead of the fewest bits overall (for comparison)\n"
    "  unpack   a packed file back to its bytes\n"
    "\n"
    "Exit status: 0 done, 1 bad or unreadable data, 2 bad command line.\n";

// Prints the problem followed by the whole usage text, and returns 2 to keep a bad command line
// apart from the 1 that the commands return for bad data.
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "zpack: %s\n%s", problem.c_str(), usage_text);
  return 2;
}

// The arguments of one command: positional ones, and the value of -o when given.
struct Arguments {
  std::vector<std::string> positional;
  std::string out;
  // Kept apart from out so that an empty name after -o still counts as given.
  bool has_out = false;
  bool greedy = false;
};

// Starts at argv[2], since argv[1] is the command. Options and positional arguments may come in
// any order; whether they suit the command is left to main. On false, problem holds the message.
bool parse(int argc, char** argv, Arguments& arguments, std::string& problem) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      if (i + 1 == argc) {
        problem = "-o needs a file name";
        return false;
      }
      if (arguments.has_out) {
        problem = "-o given twice";
        return false;
      }
      // The word after -o is taken as it stands, even with a leading dash: in "-o --greedy" the
      // output is named --greedy and the option is not set.
      arguments.out = argv[++i];
      arguments.has_out = true;
    } else if (arg == "--greedy") {
      arguments.greedy = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option '" + arg + "'";
      return false;
    } else {
      // A lone "-" also lands here, because the option test asks for more than one character.
      arguments.positional.push_back(arg);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(usage_text, stdout);
    return 0;
  }
  Arguments args;
  std::string problem;
  // Parsing comes before the command name is looked at, so an unknown command with a bad option is
  // reported for the option.
  if (!parse(argc, argv, args, problem)) return usage_error(problem);
  const std::size_t count = args.positional.size();
  if (args.greedy && command != "pack") return usage_error("--greedy belongs to pack only");

  // From here a command runs when its name, its number of positional arguments and the presence of
  // -o all fit; otherwise control falls through to the error at the end.
  if (command == "list" && count == 1 && !args.has_out) return zpack::list_archive(args.positional[0]);
  if (command == "extract" && count == 2 && !args.has_out)
    return zpack::extract_archive(args.positional[0], args.positional[1]);
  // The first positional argument is the program and the rest are inputs. With the program alone
  // the input list is empty, which is accepted.
  if (command == "build" && count >= 1 && args.has_out)
    return zpack::build_executable(args.positional[0], args.out,
                                   std::vector<std::string>(args.positional.begin() + 1, args.positional.end()));
  if (command == "pack" && count == 1 && args.has_out) {
    platform::archive::PackOptions options;
    if (args.greedy) options.parse = platform::archive::ParseMode::greedy;
    return zpack::pack_one(args.positional[0], args.out, options);
  }
  if (command == "unpack" && count == 1 && args.has_out) return zpack::unpack_one(args.positional[0], args.out);

  // Nothing matched, so this tells a known command with the wrong shape from a misspelt one:
  // "list" without a file gives wrong arguments, "lst" gives unknown command.
  const bool known = command == "list" || command == "extract" || command == "build" || command == "pack" ||
                     command == "unpack";
  return usage_error(known ? "wrong arguments for '" + command + "'" : "unknown command '" + command + "'");
}
