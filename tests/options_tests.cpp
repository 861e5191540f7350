// The command line: GNU-style options, the first fault told, and --help winning over any fault.
#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Options, HelpAnywhereOnTheLineIsGivenWhateverElseIsWrong) {
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"--help", "--bogus"}, {"--bogus", "--help"}, {"--resolution", "9", "--help"},
           {"--headless=yes", "--help"}, {"stray", "--help", "--until"}}) {
    const platform::ParseResult parsed = platform::parse_options(line);
    EXPECT_TRUE(parsed.options.help) << line[0];
    EXPECT_EQ(parsed.error, "") << line[0];
  }
}

TEST(Options, WithoutHelpTheFirstFaultIsTheOneTold) {
  struct Case {
    std::vector<std::string> line;
    std::string error;
  };
  for (const Case& c : {Case{{"--bogus", "--resolution", "9"}, "unknown option '--bogus'"},
                        Case{{"--resolution", "9", "--bogus"}, "invalid value '9' for option '--resolution'"},
                        Case{{"--headless=yes"}, "option '--headless' takes no value"},
                        Case{{"--headless", "--until"}, "option '--until' needs a value"},
                        Case{{"stray"}, "unexpected argument 'stray'"},
                        // A value is a value, even one that looks like an option, as with getopt.
                        Case{{"--data", "--help"}, ""}}) {
    const platform::ParseResult parsed = platform::parse_options(c.line);
    EXPECT_EQ(parsed.error, c.error) << c.line[0];
  }
  EXPECT_EQ(platform::parse_options({"--data", "--help"}).options.data_dir, "--help");
}

}  // namespace
