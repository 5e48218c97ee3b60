/*
 * Checks the text form of a machine's facts and the hash used on emulated files. Facts are written
 * as machine.ini text, parsed into a fresh object and written again; faulty texts must fail with a
 * message that tells what is wrong. The remaining tests cover the parsers for single names and
 * times, and SHA-256 fed in pieces of different sizes.
 */
#include <gtest/gtest.h>

#include "platform/WinConstants.h"
#include "platform/emulated/MachineFacts.h"
#include "platform/emulated/Sha256.h"

namespace setup::emulated {
namespace {

TEST(MachineFacts, RoundTripsThroughMachineIni) {
  MachineFacts facts;
  facts.architecture = win::kProcessorArchitectureIa64;
  facts.nativeSystemInfo = false;
  facts.platformId = win::kVerPlatformWin32Windows;
  facts.codePage = 936;
  facts.userName = "Zhang San";
  // Covers a relative host folder, an absolute one and an empty one; all three must survive the
  // round trip.
  facts.drives = {{'C', "drives/C"}, {'D', "/srv/medium"}, {'E', ""}};
  facts.freeBytes = {{'C', 123456789012ull}};
  facts.setupExe = "E:\\Disk1\\Setup.exe";
  facts.timeZone = "CST-8";
  // The last seven digits are a fraction of a second, so a clock written in whole seconds would
  // fail the comparison below.
  facts.clockStart = 133485408012345678ull;
  facts.shutdown = ShutdownPrivilege::NoToken;
  const std::string text = FormatMachineIni(facts);
  MachineFacts read;
  std::string error;
  ASSERT_TRUE(ParseMachineIni(text, &read, &error)) << error << "\n" << text;
  // Comparing the texts also covers the fields that have no check of their own below, such as
  // codePage and timeZone.
  EXPECT_EQ(FormatMachineIni(read), text);
  EXPECT_EQ(read.architecture, facts.architecture);
  EXPECT_FALSE(read.nativeSystemInfo);
  EXPECT_EQ(read.drives, facts.drives);
  EXPECT_EQ(read.freeBytes, facts.freeBytes);
  EXPECT_EQ(read.clockStart, facts.clockStart);
  EXPECT_EQ(read.shutdown, ShutdownPrivilege::NoToken);
  // Neither folder was set above: both are derived, the current one being the folder of setupExe.
  EXPECT_EQ(read.SystemDir(), "C:\\Windows\\System");
  EXPECT_EQ(read.CurrentDir(), "E:\\Disk1");
}

TEST(MachineFacts, NamesWhatIsWrongInMachineIni) {
  // Messages are matched as substrings. The first two also pin the line number, which counts from
  // 1 and includes the section header.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[Machine]\nArchitecure=x64\n", "line 2: unknown key"},
      {"[Machine]\nArchitecture=sparc\n", "line 2: bad value"},
      {"[Machine]\nPlatform=os2\n", "bad value"},
      {"[Drives]\nCC=drives/C\n", "bad drive letter"},
      {"[FreeSpace]\nC=lots\n", "bad value"},
      {"[Other]\n", "unknown section"},
      {"Architecture=x64\n", "outside a section"},
      {"[Machine]\nClock=2024-13-01T00:00:00Z\n", "bad value"},
      {"[Machine]\nClock=18446744073709551615\n", "bad value"},
  };
  for (const auto& c : cases) {
    MachineFacts facts;
    std::string error;
    EXPECT_FALSE(ParseMachineIni(c.text, &facts, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos)
        << "expected \"" << c.message << "\", got \"" << error << "\"";
  }
}

TEST(MachineFacts, ReadsNamesAndNumbers) {
  uint16_t architecture = 0;
  ASSERT_TRUE(ParseArchitecture("X64", &architecture));
  EXPECT_EQ(architecture, win::kProcessorArchitectureAmd64);
  ASSERT_TRUE(ParseArchitecture("7", &architecture));
  EXPECT_EQ(architecture, win::kProcessorArchitectureAlpha64);
  // Starts at a value other than the expected one, because kVerPlatformWin32s is 0 and a parser
  // that wrote nothing would otherwise pass.
  uint32_t platform = 9;
  ASSERT_TRUE(ParsePlatformId("win32s", &platform));
  EXPECT_EQ(platform, win::kVerPlatformWin32s);
  FileTime time = 0;
  ASSERT_TRUE(ParseClock("1601-01-01T00:00:00.0000001Z", &time));
  EXPECT_EQ(time, 1u);
  EXPECT_EQ(FormatUtc(125911584000000000ull), "2000-01-01T00:00:00Z");
  EXPECT_EQ(FormatUtc(125911584000000001ull), "2000-01-01T00:00:00.0000001Z");
  // Plain digits are taken as ticks. This is the last tick of year 9999; one more would need a
  // five-digit year, so it is refused below.
  ASSERT_TRUE(ParseClock("2650467743999999999", &time));
  EXPECT_EQ(FormatUtc(time), "9999-12-31T23:59:59.9999999Z") << "the last that reads back";
  EXPECT_FALSE(ParseClock("2650467744000000000", &time));
}

// Feeds the data in pieces of chunk bytes, the last one shorter if need be. chunk must not be 0,
// or the loop would not advance; empty data is hashed without an Update call.
std::string Sha(const std::string& data, size_t chunk) {
  CSha256 hash;
  for (size_t i = 0; i < data.size(); i += chunk)
    hash.Update(data.data() + i, std::min(chunk, data.size() - i));
  return hash.HexDigest();
}

TEST(Sha256, MatchesTheStandardVectors) {
  const struct {
    std::string data;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // SHA-256 works on 64-byte blocks: 63 makes pieces straddle them, 64 matches them and 1000
    // spans several. The 56-byte vector also needs a second block for its padding.
    for (size_t chunk : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}}) {
      // Skips a million one-byte updates, which would add time but no new case.
      if (chunk == 1 && c.data.size() > 1000) continue;
      EXPECT_EQ(Sha(c.data, chunk), c.digest) << c.data.size() << " bytes in " << chunk;
    }
  }
}

}  // namespace
}  // namespace setup::emulated
