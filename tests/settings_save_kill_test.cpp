// Saving survives a kill at any moment: the program is started again and
// again and killed with SIGKILL at random times while it runs and saves;
// after every kill GLWSETUP.BIN is exactly 274 bytes and holds either the
// record from before the run or one that the run saved, never a mixture.
// The kills are dealt out to shards that ctest runs side by side, each in a
// directory of its own with a random stream of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program/control/settings.h"
#include "test_support.h"

namespace glw {
namespace {

using test::ReadFile;
using test::RunGlimweft;
using test::WriteFile;

constexpr int kKillsWanted = 200;
constexpr int kShards = 8;
constexpr int kKillsPerShard = kKillsWanted / kShards;
static_assert(kKillsPerShard * kShards == kKillsWanted);

std::vector<std::string> Arguments(const std::string& keys) {
  return {"--headless", "--pace", "1000000", "--keys", keys};
}

// Starts glimweft in the directory and kills it after the delay; returns
// whether the kill ended it (rather than the program ending first).
bool RunAndKill(const std::vector<std::string>& args, const std::string& directory,
                std::chrono::microseconds delay) {
  std::vector<std::string> line = {GLW_BINARY};
  line.insert(line.end(), args.begin(), args.end());
  test::ChildOptions options;
  options.directory = directory;
  options.output = test::ChildOutput::kDiscard;
  test::ChildProcess child(line, options);
  timespec pause{0, static_cast<long>(delay.count()) * 1000};
  ::nanosleep(&pause, nullptr);
  child.Signal(SIGKILL);
  return child.Wait().signal == SIGKILL;
}

// The records a whole run of the script saves, in order, starting from the
// given file: the file after the script cut short after each save.
class SavedRecords {
 public:
  SavedRecords(std::vector<std::string> scripts) : scripts_(std::move(scripts)) {}
  const std::vector<std::string>& From(const std::string& old_record) {
    auto found = cache_.find(old_record);
    if (found != cache_.end()) return found->second;
    std::vector<std::string> records;
    for (const std::string& script : scripts_) {
      test::ScratchDirectory scratch("saved-records");
      const std::string& dir = scratch.Path();
      WriteFile(dir + "/" + kSettingsFileName, old_record);
      test::RunResult run = RunGlimweft(Arguments(script), dir);
      EXPECT_EQ(run.status, 0) << script << ": " << run.err;
      records.push_back(ReadFile(dir + "/" + kSettingsFileName));
    }
    return cache_[old_record] = records;
  }

 private:
  std::vector<std::string> scripts_;
  std::map<std::string, std::vector<std::string>> cache_;
};

std::string DefaultRecord() {
  SettingsRecord record;
  SettingsBytes bytes = EncodeSettings(record);
  return std::string(bytes.begin(), bytes.end());
}

class SettingsSaveKillTest : public ::testing::TestWithParam<int> {};

TEST_P(SettingsSaveKillTest, EveryKillLeavesTheOldOrANewRecord) {
  // Three saves, each of a different record: the options menu saves each
  // time it closes, the run ends with one more, and PgUp raises Slowdown
  // before each.
  const std::string full_script = "PgUp F1 Esc PgUp F1 Esc PgUp q";
  SavedRecords saved({"PgUp F1 Esc end", "PgUp F1 Esc PgUp F1 Esc end", full_script});
  const std::string dir = test::ScratchDir();
  const std::string file = dir + "/" + kSettingsFileName;
  std::string current = DefaultRecord();
  WriteFile(file, current);
  {
    std::vector<std::string> records = saved.From(current);
    records.push_back(current);
    std::sort(records.begin(), records.end());
    ASSERT_EQ(std::unique(records.begin(), records.end()), records.end())
        << "the script's saves do not each write a record of their own";
  }

  // How long a whole run lasts here, so that the kills fall across all of it.
  std::vector<int64_t> lengths;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    RunGlimweft(Arguments(full_script), dir);
    lengths.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count());
  }
  std::sort(lengths.begin(), lengths.end());
  const int64_t window = lengths[2] * 6 / 5 + 1;
  current = ReadFile(file);

  uint32_t random = 12345u + 7919u * static_cast<uint32_t>(GetParam());
  int kills = 0, changed = 0, runs = 0;
  while (kills < kKillsPerShard && runs < 20 * kKillsPerShard) {
    const std::vector<std::string>& news = saved.From(current);
    random = random * 1664525u + 1013904223u;
    auto delay = std::chrono::microseconds((random >> 8) % static_cast<uint32_t>(window));
    ++runs;
    if (RunAndKill(Arguments(full_script), dir, delay)) ++kills;
    std::string now = ReadFile(file);
    ASSERT_EQ(now.size(), kSettingsRecordSize) << "after run " << runs;
    bool known = now == current || std::find(news.begin(), news.end(), now) != news.end();
    ASSERT_TRUE(known) << "after run " << runs << " the file holds a record that no save wrote";
    if (now != current) ++changed;
    current = now;
  }
  EXPECT_GE(kills, kKillsPerShard);
  EXPECT_GT(changed, 0) << "no run got as far as its save";
  int left_over = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(".GLWSETUP.BIN.tmp-", 0) == 0) {
      ++left_over;
    }
  }
  RecordProperty("kills", kills);
  RecordProperty("runs", runs);
  RecordProperty("saves_kept", changed);
  RecordProperty("temporary_files_left", left_over);
  std::printf("%d runs, %d kills, %d new records kept, %d temporary files left by kills\n", runs,
              kills, changed, left_over);
}

INSTANTIATE_TEST_SUITE_P(Shards, SettingsSaveKillTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace glw
