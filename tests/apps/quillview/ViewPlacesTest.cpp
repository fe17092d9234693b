// Where the window started with --xdg keeps its settings and its database, in a temporary
// current folder and home, with the XDG variables set, unset, empty or relative.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "EnvironmentValue.h"
#include "TempDir.h"
#include "u_ViewOptions.h"
#include "u_ViewPlaces.h"

namespace {

// For the two variables, nullopt means unset while an empty string means set to nothing; both have
// a case below, because both have to lead to the folders under the home. Settings and Db are the
// expected results.
struct TPlacesCase {
  const char* Name;
  std::optional<std::string> ConfigHome, DataHome;  // "@x": the folder x of the test
  std::vector<std::string> InCurrentFolder;         // files the current folder holds
  std::vector<std::string> Args;                    // quillview's command line
  std::string Settings, Db;                         // "@x" as above
};

// Each case runs in a fixture of its own and so in a fresh temporary folder; a folder made by one
// case cannot satisfy the check of another.
class ViewPlacesTest : public ::testing::TestWithParam<TPlacesCase> {
 protected:
  // Turns "@config/quillmap" into the path config/quillmap inside the temporary folder. An unset
  // value and a text without the mark come back as they are, which keeps "data" a relative path
  // and "" empty.
  std::optional<std::string> InTest(const std::optional<std::string>& AText) const {
    if (!AText || AText->rfind('@', 0) != 0) return AText;
    return FDir / AText->substr(1);
  }
  TempDir FDir;
};

// Sets up the folder, the files and the environment first, then reads the command line, and only
// then lets UseXdgPlaces choose, since the choice depends on all of them.
TEST_P(ViewPlacesTest, EachFileGoesToItsPlaceWhoseFolderIsMadeForTheUserAlone) {
  const TPlacesCase& c = GetParam();
  // The folder has to exist before the guard can make it the current one.
  std::filesystem::create_directories(FDir / "work");
  const CurrentDirGuard inWork(FDir / "work");
  for (const std::string& name : c.InCurrentFolder) FDir.Write("work/" + name);
  // With HOME inside the temporary folder, the places used when a variable is of no use land there
  // too and not in the home of whoever runs the test. Nothing here creates that folder, so the
  // folders found below it later come from UseXdgPlaces.
  const TEnvironmentValue home("HOME", FDir / "home");
  const TEnvironmentValue config("XDG_CONFIG_HOME", InTest(c.ConfigHome));
  const TEnvironmentValue data("XDG_DATA_HOME", InTest(c.DataHome));
  TMainInfoStartOptions options;
  std::ostringstream out, err;
  // A rejected command line ends the test here, with the reader's message, because the options
  // would then say nothing about the places.
  ASSERT_EQ(ViewOptionReader(options).Read(c.Args, out, err), kContinue) << err.str();
  ASSERT_TRUE(options.XdgPlaces);
  UseXdgPlaces(options);
  EXPECT_EQ(options.SettingsFileName, InTest(c.Settings));
  EXPECT_EQ(options.DbFileName, InTest(c.Db));
  for (const std::string& place : {options.SettingsFileName, options.DbFileName}) {
    const std::filesystem::path folder = std::filesystem::path(place).parent_path();
    // A bare name such as "quillmap.ini" has no parent folder, and a place outside the temporary
    // folder is not the test's to judge, so both skip the check of the permissions.
    if (folder.empty() || !folder.string().starts_with(FDir.Path().string())) continue;
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    // The mask drops the file type bits and keeps the permissions. 0700 leaves group and others
    // with nothing; a folder made with 0777 under a umask of 022 would show 0755 and fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

// The two files are placed independently: a quillmap.ini in the current folder keeps the settings
// there while the database still goes to the data folder, and the other way round. A relative
// variable such as "data" is treated like an unset one, and a database named with --db stays
// exactly as typed.
INSTANTIATE_TEST_SUITE_P(Places, ViewPlacesTest,
                         ::testing::Values(TPlacesCase{"XdgFolders",
                                                       "@config",
                                                       "@data",
                                                       {},
                                                       {"--xdg"},
                                                       "@config/quillmap/quillmap.ini",
                                                       "@data/quillmap/db_verify.db3"},
                                           TPlacesCase{"UnderTheHomeWithoutTheVariables",
                                                       std::nullopt,
                                                       std::nullopt,
                                                       {},
                                                       {"--xdg"},
                                                       "@home/.config/quillmap/quillmap.ini",
                                                       "@home/.local/share/quillmap/db_verify.db3"},
                                           TPlacesCase{"UnderTheHomeForEmptyOrRelativeVariables",
                                                       "",
                                                       "data",
                                                       {},
                                                       {"--xdg"},
                                                       "@home/.config/quillmap/quillmap.ini",
                                                       "@home/.local/share/quillmap/db_verify.db3"},
                                           TPlacesCase{"SettingsOfTheCurrentFolder",
                                                       "@config",
                                                       "@data",
                                                       {"quillmap.ini"},
                                                       {"--xdg"},
                                                       "quillmap.ini",
                                                       "@data/quillmap/db_verify.db3"},
                                           TPlacesCase{"DatabaseOfTheCurrentFolder",
                                                       "@config",
                                                       "@data",
                                                       {"db_verify.db3"},
                                                       {"--xdg"},
                                                       "@config/quillmap/quillmap.ini",
                                                       "db_verify.db3"},
                                           TPlacesCase{"DatabaseOfTheCommandLine",
                                                       "@config",
                                                       "@data",
                                                       {},
                                                       {"--xdg", "--db", "other.db3"},
                                                       "@config/quillmap/quillmap.ini",
                                                       "other.db3"}),
                         TCaseName());

// The desktop menu starts the window with the XDG places.
TEST(ViewPlacesDesktopTest, TheLauncherAsksForTheXdgPlaces) {
  // The path is joined from adjacent string literals, so QUILL_SOURCE_DIR must be defined as a
  // quoted string.
  std::istringstream entry(ReadFileText(QUILL_SOURCE_DIR "/apps/quillview/quillview.desktop"));
  std::vector<std::string> args;
  for (std::string line; std::getline(entry, line);) {
    // Only the Exec line counts; dropping its first five characters leaves the command, which is
    // then split at white space.
    if (line.rfind("Exec=", 0) != 0) continue;
    std::istringstream words(line.substr(5));
    for (std::string word; words >> word;) args.push_back(word);
  }
  // front() and begin() + 1 below need at least one word, so an entry without a command has to
  // stop the test here.
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args.front(), "quillview");
  TMainInfoStartOptions options;
  std::ostringstream out, err;
  // The first word is the program's name, which the reader does not expect among its arguments.
  ASSERT_EQ(ViewOptionReader(options).Read({args.begin() + 1, args.end()}, out, err), kContinue)
      << err.str();
  EXPECT_TRUE(options.XdgPlaces);
}

}  // namespace
