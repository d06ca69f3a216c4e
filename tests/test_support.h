// Shared test fixtures: an in-process headless program with every module's
// state reset, and whole runs of the glimweft binary in a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "hosts/headless/headless_host.h"
#include "hosts/options.h"
#include "program/control/settings.h"
#include "scratch_directory.h"

namespace glw::test {

// Resets every module and installs a fresh headless host.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(hosts::headless::HeadlessOptions{}); }
  void TearDown() override;
  // Replaces the host (and resets all state) with these options.
  void Install(hosts::headless::HeadlessOptions options);
  // Options with a key script, headless.
  static hosts::headless::HeadlessOptions WithKeys(const std::string& keys);
  hosts::headless::HeadlessHost& Host() { return *host_; }
  // Row of the text grid as code page 437 bytes.
  static std::string RowText(int row);
  // The whole text grid, one line per row, for failure messages.
  static std::string ScreenDump();

 private:
  hosts::headless::HeadlessHost* host_ = nullptr;
};

// A HeadlessTest that runs in its own empty current directory, so that
// GLWSETUP.BIN is the test's own.
class ScratchDirTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;

 private:
  std::unique_ptr<InDirectory> in_dir_;
};

using RunResult = ChildResult;

// How a whole run is started.
struct RunOptions {
  // The run is killed after this many seconds (its status is then -1).
  int deadline_seconds = 600;
  // Run as this user and group instead of the test's own (when >= 0).
  int uid = -1;
  // As ChildOptions::in_child, after the change of user.
  std::function<bool()> in_child = nullptr;
};

// A fresh empty directory, named after the running test, removed with
// everything in it when the test ends.
std::string ScratchDir();
// The program as another user can run it: a copy, made once per process, in
// a directory every user may enter. The build itself may lie where only its
// owner can reach it (a clone under /root, which is 0700).
const std::string& ProgramForOtherUsers();
// Runs glimweft with the arguments in the directory (as RunOptions::uid, the
// copy above).
RunResult RunGlimweft(const std::vector<std::string>& args, const std::string& directory,
                      const RunOptions& how = {});
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in the directory that begin with a dot: what a run leaves of a
// file it writes under a hidden name until the file is complete.
std::vector<std::string> HiddenFiles(const std::string& dir);
// Waits up to a minute until the directory's one hidden file holds at least
// the bytes given (a run's output growing); false when it does not.
bool WaitForHiddenFile(const std::string& dir, off_t bytes);
// Writes a settings file holding the record.
void WriteSettingsFile(const std::string& path, const SettingsRecord& record);

// A parsed --dump-cells file.
struct CellDump {
  std::string header;
  std::vector<std::string> hex_rows;  // 80 cells of "CCFB"
  int Code(int row, int col) const;   // 1-based
  int Foreground(int row, int col) const;
  int Background(int row, int col) const;
  std::string Text(int row) const;  // the row's codes as bytes
};
CellDump ParseCellDump(const std::string& text);

}  // namespace glw::test
