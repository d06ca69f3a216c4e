#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hosts/headless/headless_resident.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"

namespace glw::test {

void HeadlessTest::Install(platform::PlatformOptions options) {
  options.backend = "headless";
  ResetProgramState();
  RegisterResidentLayer(platform::MakeHeadlessResidentLayer);
  auto backend = std::make_unique<platform::HeadlessBackend>(options);
  backend_ = backend.get();
  platform::InstallBackend(std::move(backend));
}

void HeadlessTest::TearDown() {
  platform::RemoveBackend();
}

platform::PlatformOptions HeadlessTest::WithKeys(const std::string& keys) {
  platform::PlatformOptions options;
  std::string error;
  if (!platform::ParseKeyScript(keys, options.key_script, error)) ADD_FAILURE() << error;
  return options;
}

std::string HeadlessTest::RowText(int row) {
  std::string text;
  for (int col = 1; col <= platform::kColumns; ++col) {
    text += static_cast<char>(platform::CellAt(row, col).ch);
  }
  return text;
}

std::string HeadlessTest::ScreenDump() {
  std::string text;
  for (int row = 1; row <= platform::g_screen.rows; ++row) text += RowText(row) + "\n";
  return text;
}

void ScratchDirTest::SetUp() {
  HeadlessTest::SetUp();
  old_dir_ = std::filesystem::current_path().string();
  dir_ = ScratchDir();
  std::filesystem::current_path(dir_);
}

void ScratchDirTest::TearDown() {
  std::filesystem::current_path(old_dir_);
  HeadlessTest::TearDown();
}

std::string ScratchDir() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  auto dir = std::filesystem::temp_directory_path() /
             ("glw-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

RunResult RunGlimweft(const std::vector<std::string>& args, const std::string& directory,
                      const RunOptions& how) {
  std::string out_path = directory + "/.stdout", err_path = directory + "/.stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (how.uid >= 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(how.uid) != 0 || ::setuid(how.uid) != 0)) {
      ::_exit(127);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    std::string binary = GLW_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.deadline_seconds);
  bool timed_out = false;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RunResult result;
  result.status = timed_out ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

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

void WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  SettingsBytes bytes = EncodeSettings(record);
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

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
  std::sscanf(dump.header.c_str(), "cells %d", &rows);
  for (int i = 0; i < rows; ++i) {
    std::string line;
    std::getline(in, line);
    dump.hex_rows.push_back(line);
  }
  return dump;
}

}  // namespace glw::test
