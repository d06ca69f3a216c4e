/*
 * Supplies the shared parts of the tests: a fixture that resets the program and installs a
 * headless host, scratch directories tied to the running test, and helpers that run the binary and
 * read what it leaves behind. Scratch directories are held in a static list that a GoogleTest
 * listener empties after each test, so callers get only a path and clean nothing up.
 */
#include "test_support.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hosts/headless/headless_resident.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"

namespace glw::test {

// The state is reset before the new host goes in. Ownership of the host passes to the machine
// layer; host_ is only a borrowed pointer, taken before the move and valid until the host is
// replaced or removed.
void HeadlessTest::Install(hosts::headless::HeadlessOptions options) {
  ResetProgramState();
  machine::RegisterResidentLayer(hosts::headless::MakeHeadlessResidentLayer);
  auto host = std::make_unique<hosts::headless::HeadlessHost>(options);
  host_ = host.get();
  machine::InstallHost(std::move(host));
}

void HeadlessTest::TearDown() {
  machine::RemoveHost();
}

hosts::headless::HeadlessOptions HeadlessTest::WithKeys(const std::string& keys) {
  hosts::headless::HeadlessOptions options;
  std::string error;
  // A bad script marks the test as failed but doesn't stop it, as the options are still returned.
  if (!hosts::headless::ParseKeyScript(keys, options.key_script, error)) ADD_FAILURE() << error;
  return options;
}

std::string HeadlessTest::RowText(int row) {
  std::string text;
  for (int col = 1; col <= machine::kColumns; ++col) {
    text += static_cast<char>(machine::CellAt(row, col).ch);
  }
  return text;
}

std::string HeadlessTest::ScreenDump() {
  std::string text;
  for (int row = 1; row <= machine::g_screen.rows; ++row) text += RowText(row) + "\n";
  return text;
}

// Enters the directory last, once the host is installed; TearDown undoes the two in reverse order.
void ScratchDirTest::SetUp() {
  HeadlessTest::SetUp();
  dir_ = ScratchDir();
  in_dir_ = std::make_unique<InDirectory>(dir_);
}

void ScratchDirTest::TearDown() {
  in_dir_.reset();
  HeadlessTest::TearDown();
}

namespace {

// The scratch directories of the running test, removed when it ends.
class ScratchDirectoriesOfATest : public ::testing::EmptyTestEventListener {
 public:
  // Static inside the function, so the list is made on first use and doesn't depend on the order
  // in which globals are set up.
  static std::vector<std::unique_ptr<ScratchDirectory>>& Directories() {
    static std::vector<std::unique_ptr<ScratchDirectory>> directories;
    return directories;
  }
  // GoogleTest calls this after TearDown, by which time ScratchDirTest has already left its
  // directory.
  void OnTestEnd(const ::testing::TestInfo&) override { Directories().clear(); }
};

// The variable exists for its initialiser, which adds the listener before main runs. GoogleTest
// takes ownership of the listener, hence the bare new.
const bool kScratchDirectoriesListened = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchDirectoriesOfATest);
  return true;
}();

}  // namespace

// Each call makes another directory, so one test may hold several. Outside a test there is no test
// info, and the name falls back to "test".
std::string ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  auto& directories = ScratchDirectoriesOfATest::Directories();
  directories.push_back(std::make_unique<ScratchDirectory>(name));
  return directories.back()->Path();
}

const std::string& ProgramForOtherUsers() {
  // Declared before the copy because the copy's initialiser uses its path. Being static, both are
  // set up once, on the first call, and the directory lasts until the process exits.
  static const ScratchDirectory directory("program-for-other-users");
  static const std::string copy = [] {
    const std::string path = directory.Path() + "/glimweft";
    std::error_code error;
    std::filesystem::copy_file(GLW_BINARY, path, error);
    if (error || ::chmod(directory.Path().c_str(), 0755) != 0 || ::chmod(path.c_str(), 0755) != 0) {
      ADD_FAILURE() << "cannot copy " << GLW_BINARY << " to " << path << ": " << error.message();
    }
    return path;
  }();
  return copy;
}

RunResult RunGlimweft(const std::vector<std::string>& args, const std::string& directory,
                      const RunOptions& how) {
  std::vector<std::string> line = {how.uid >= 0 ? ProgramForOtherUsers() : GLW_BINARY};
  line.insert(line.end(), args.begin(), args.end());
  ChildOptions options;
  options.directory = directory;
  options.output = ChildOutput::kKeep;
  options.in_child = [&how] {
    // Groups have to change before the user, since a process that has given up root may no longer
    // change them. The uid serves as the group id too. Capturing how by reference works because
    // Wait finishes before this function returns.
    if (how.uid >= 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(how.uid) != 0 || ::setuid(how.uid) != 0)) {
      return false;
    }
    return !how.in_child || how.in_child();
  };
  return ChildProcess(line, options).Wait(std::chrono::seconds(how.deadline_seconds));
}

// A file that can't be opened reads as an empty string, so use FileExists where the difference
// matters.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::vector<std::string> HiddenFiles(const std::string& dir) {
  std::vector<std::string> names;
  // The iterator itself leaves out the . and .. entries, and the order of the names is
  // unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) names.push_back(name);
  }
  return names;
}

bool WaitForHiddenFile(const std::string& dir, off_t bytes) {
  // Needs exactly one hidden file. If it's renamed or removed between the listing and stat, stat
  // fails and that counts as not grown yet.
  auto grown = [&] {
    const std::vector<std::string> hidden = HiddenFiles(dir);
    struct stat info {};
    return hidden.size() == 1 && ::stat((dir + "/" + hidden[0]).c_str(), &info) == 0 &&
           info.st_size >= bytes;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!grown() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Looks once more, so growth during the last sleep still counts.
  return grown();
}

void WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  SettingsBytes bytes = EncodeSettings(record);
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A cell is four hex digits: two for the code, one for the foreground, one for the background.
// "4E14" is code 78, foreground 1, background 4, and column 3 starts at digit 8. A row outside the
// dump makes at() throw.
int CellDump::Code(int row, int col) const {
  return std::stoi(hex_rows.at(row - 1).substr((col - 1) * 4, 2), nullptr, 16);
}
int CellDump::Foreground(int row, int col) const {
  return std::stoi(hex_rows.at(row - 1).substr((col - 1) * 4 + 2, 1), nullptr, 16);
}
int CellDump::Background(int row, int col) const {
  return std::stoi(hex_rows.at(row - 1).substr((col - 1) * 4 + 3, 1), nullptr, 16);
}
std::string CellDump::Text(int row) const {
  std::string text;
  for (int col = 1; col <= 80; ++col) text += static_cast<char>(Code(row, col));
  return text;
}

CellDump ParseCellDump(const std::string& text) {
  CellDump dump;
  std::istringstream in(text);
  std::getline(in, dump.header);
  int rows = 0;
  // If the header doesn't match, rows stays 0 and the dump has no rows; if the file has fewer
  // lines than the header says, the missing rows are empty strings.
  std::sscanf(dump.header.c_str(), "cells %d", &rows);
  for (int i = 0; i < rows; ++i) {
    std::string line;
    std::getline(in, line);
    dump.hex_rows.push_back(line);
  }
  return dump;
}

}  // namespace glw::test
