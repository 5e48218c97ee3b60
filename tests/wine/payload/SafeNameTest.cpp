// Names that would leave the target folder on the real file system are refused: the pack stops
// at such a record, nothing is written outside the target, and the counters stay short so that
// the installation does not go on.
#include <string>
#include <vector>

#include "PayloadFixture.h"
#include "payload/ExpandPack.h"
#include "payload/PackFormat.h"
#include "setup/SetupState.h"

namespace setup::test {
namespace {

// The writer refuses such names, so the record is put together by hand.
std::string HostileRecord(const std::string& name, const std::string& data) {
  return pack::CPackWriter::EncodeRecordHead(name, static_cast<int32_t>(data.size()),
                                             PackTime(2020, 5, 5, 5, 5, 5)) +
         data;
}

TEST_F(CPayloadWineTest, NamesThatLeaveTheTargetFolderStopThePack) {
  const char* const names[] = {
      "..\\escape.txt",
      "../escape.txt",
      "sub\\..\\..\\escape.txt",
      // The system drops trailing blanks and dots of a path component.
      ".. \\escape.txt",
      "...\\escape.txt",
      "\\escape.txt",
      // A drive-relative name; on a volume with streams it would also name a stream of "C".
      "C:escape.txt",
      "C:\\escape.txt",
  };
  const std::string parent = install + "\\parent";
  const std::string target = parent + "\\target\\";
  ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    RemoveTree(target.substr(0, target.size() - 1));
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    ResetState();
    const std::string pack = PackBytes({{"before.txt", "written", PackTime(2020, 5, 5, 5, 5, 5)}}) +
                             HostileRecord(name, "outside") + HostileRecord("after.txt", "never");
    const std::string packPath = temp + "unsafe.pak";
    WriteWholeFile(packPath, pack);
    State().payloadTotal = static_cast<int32_t>(pack.size());

    CPackRecorder output;
    ExpandPack(packPath, target, output);

    EXPECT_EQ(FolderEntries(install), (std::vector<std::string>{"parent"}));
    EXPECT_EQ(FolderEntries(parent), (std::vector<std::string>{"target"}));
    EXPECT_EQ(FolderEntries(root), (std::vector<std::string>{"install", "medium", "temp"}));
    EXPECT_EQ(FolderEntries(target.substr(0, target.size() - 1)),
              (std::vector<std::string>{"before.txt"}))
        << "the records before the name, and nothing from it on";
    EXPECT_EQ(ReadWholeFile(target + "before.txt"), "written");
    EXPECT_FALSE(EntryExists("C:\\escape.txt"));
    EXPECT_FALSE(EntryExists(packPath)) << "the pack is deleted as usual";
    EXPECT_LT(static_cast<int64_t>(State().packDataBytes) + State().packOverheadBytes,
              State().payloadTotal);
    for (const std::string& event : output.events) EXPECT_NE(event, "post");
  }
}

}  // namespace
}  // namespace setup::test
