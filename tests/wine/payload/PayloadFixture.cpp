#include "PayloadFixture.h"

#include <algorithm>

#include "payload/PackFormat.h"
#include "platform/win32/Win32Platform.h"
#include "setup/SetupState.h"

namespace setup::test {
namespace {

class CStringSink : public pack::IByteSink {
 public:
  bool Write(const void* buffer, size_t size) override {
    bytes.append(static_cast<const char*>(buffer), size);
    return true;
  }
  std::string bytes;
};

bool ReadVariable(const char* name, std::string* value) {
  char buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return false;
  value->assign(buffer, length);
  return true;
}

}  // namespace

uint32_t PackTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>(year - 1980) << 25 | static_cast<uint32_t>(month) << 21 |
         static_cast<uint32_t>(day) << 16 | static_cast<uint32_t>(hour) << 11 |
         static_cast<uint32_t>(minute) << 5 | static_cast<uint32_t>(second);
}

std::string PackBytes(const std::vector<PackRecord>& records) {
  CStringSink sink;
  pack::CPackWriter writer(sink);
  EXPECT_TRUE(writer.WriteHeader());
  for (const PackRecord& r : records) {
    EXPECT_TRUE(writer.WriteRecordHead(r.name, static_cast<int32_t>(r.data.size()), r.dateTime))
        << r.name;
    writer.WriteData(r.data.data(), r.data.size());
  }
  return sink.bytes;
}

std::string BinaryData(size_t size, unsigned seed) {
  std::string data(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<char>(x >> 24);
  }
  return data;
}

bool EntryExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool FoundWriteTime(const std::string& path, FILETIME* time) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  *time = data.ftLastWriteTime;
  return true;
}

bool LocalFieldsOf(const FILETIME& utc, SYSTEMTIME* local) {
  SYSTEMTIME utcFields;
  if (!FileTimeToSystemTime(&utc, &utcFields)) return false;
  // A null zone means the current zone, with the daylight saving rule that holds on that date
  // (unlike FileTimeToLocalFileTime, which applies today's bias).
  return SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, local) != FALSE;
}

uint64_t ToU64(const FILETIME& time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

void CPackRecorder::RunPostInstall() {
  events.push_back("post");
  packsPresentAtPost.clear();
  for (const std::string& pack : watchedPacks) packsPresentAtPost.push_back(EntryExists(pack));
}

void CPayloadWineTest::SetUp() {
  static unsigned counter = 0;
  char systemTemp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, systemTemp);
  ASSERT_GT(length, 0u);
  root = std::string(systemTemp, length) + "payload_tests." +
         std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
  RemoveTree(root);
  medium = root + "\\medium";
  temp = root + "\\temp\\";
  install = root + "\\install";
  for (const std::string& folder : {root, medium, root + "\\temp", install}) {
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder << " " << GetLastError();
  }

  hadTmp = ReadVariable("TMP", &savedTmp);
  hadTemp = ReadVariable("TEMP", &savedTemp);
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());

  platform = win32::CreatePlatform();
  SetOs(platform.get());
  ResetState();
  State().setupDir = medium;
  State().iniPath = medium + "\\Setup.ini";
}

void CPayloadWineTest::TearDown() {
  SetOs(nullptr);
  SetEnvironmentVariableA("TMP", hadTmp ? savedTmp.c_str() : nullptr);
  SetEnvironmentVariableA("TEMP", hadTemp ? savedTemp.c_str() : nullptr);
  RemoveTree(root);
}

}  // namespace setup::test
