// The payload code on the real Win32 platform, in a folder of its own under the temporary
// folder: a medium, a temporary folder (TMP and TEMP point there while a test runs, so that the
// system's temporary path is ours) and an installation folder. Effects are checked with the raw
// API, apart from the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payload/ExpandPack.h"
#include "platform/Platform.h"
#include "platform/win32/WinApi.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {

struct PackRecord {
  std::string name;
  std::string data;
  uint32_t dateTime = 0;
};

// The date-time word of a pack record; fields may lie outside their calendar range.
uint32_t PackTime(int year, int month, int day, int hour, int minute, int second);
// A pack as the medium builder writes it, through the one pack writer.
std::string PackBytes(const std::vector<PackRecord>& records);
// Bytes that differ by seed, with every byte value, so that a swapped or shifted copy shows.
std::string BinaryData(size_t size, unsigned seed);

bool EntryExists(const std::string& path);
// Names in a folder (no "." and ".."), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// The last-write time as a find-first query reports it, in UTC.
bool FoundWriteTime(const std::string& path, FILETIME* time);
// That UTC time as local calendar fields, with the zone's daylight saving rules for its date.
bool LocalFieldsOf(const FILETIME& utc, SYSTEMTIME* local);
uint64_t ToU64(const FILETIME& time);

// What ExpandPack shows and calls, in order, as text.
class CPackRecorder : public IPackOutput {
 public:
  void SetStepText(const std::string& text) override { events.push_back("step " + text); }
  void SetFileText(const std::string& text) override { events.push_back("file " + text); }
  void SetProgress(int position) override {
    events.push_back("progress " + std::to_string(position));
  }
  void RunPostInstall() override;

  std::vector<std::string> events;
  // Pack files that still existed when the installation went on.
  std::vector<std::string> watchedPacks;
  std::vector<bool> packsPresentAtPost;
};

class CPayloadWineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<IPlatform> platform;
  std::string root;     // no trailing backslash
  std::string medium;   // setupDir
  std::string temp;     // the system's temporary path while the test runs, with backslash
  std::string install;  // no trailing backslash

 private:
  std::string savedTmp, savedTemp;
  bool hadTmp = false, hadTemp = false;
};

}  // namespace setup::test
