// mkmedium check on the [Icon] pairs of a branded medium: names the setup refuses, programs
// that are not installed, icon files it cannot read or whose used images are no bitmaps, and
// the shortcut icon each [OEM] Update leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "unit/payload/ToolRun.h"
namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::Mkmedium;
using testing::ReadHost;
using testing::RunCommand;
using testing::ToolRun;
using testing::WriteHost;

// Builds one branded medium with the mkmedium tool, spoils copies of it and compares what the
// check says about icons with exact text. The byte writers feed ImageBytes, which feeds IconFile,
// so the icon contents are made in memory. SetUp leaves a sound medium in root/good; the table
// loop copies it to root/out, edits Setup.ini, swaps icon files, runs the check and filters its
// output through IconFindings. The good folder must stay untouched, since later cases start from
// it.
void PutU16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first, which gives the little-endian order of icon and bitmap headers: 40
// becomes the bytes 28 00 00 00 in hex.
void PutU32(std::string* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// A 4 x 4 image at 32 bits per pixel with its mask, or the start of a PNG stream.
std::string ImageBytes(bool png) {
  // Only the eight signature bytes mark this as PNG; the 40 zero bytes after them hold no real
  // chunk, so the 48 bytes serve form checks but cannot be decoded.
  if (png) return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
  std::string image;
  PutU32(&image, 40);  // biSize
  PutU32(&image, 4);   // biWidth
  PutU32(&image, 8);   // biHeight: colour and mask bitmaps
  PutU16(&image, 1);   // biPlanes
  PutU16(&image, 32);  // biBitCount
  // The fields above take 16 bytes, so 24 zero bytes fill the header up to the 40 that biSize
  // states.
  image.append(24, '\0');
  image.append(4 * 4 * 4, '\x55');  // colour
  // Four one-bit pixels need one byte, but bitmap rows are padded to four, hence 16 bytes. The
  // whole image is 40 + 64 + 16 = 120 bytes.
  image.append(4 * 4, '\0');        // mask, four bytes a row
  return image;
}

// An icon file of the images given (true: PNG); extraSize enlarges the first entry's size so
// that its data runs past the file's end.
std::string IconFile(const std::vector<bool>& png, uint32_t extraSize = 0) {
  std::string file;
  PutU16(&file, 0);
  PutU16(&file, 1);
  PutU16(&file, static_cast<uint32_t>(png.size()));
  std::string data;
  // Image data starts after the 6-byte header and one 16-byte entry per image: at 22 for one
  // image, at 38 for two.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * png.size());
  for (size_t i = 0; i < png.size(); ++i) {
    const std::string image = ImageBytes(png[i]);
    // The explicit length keeps the two zero bytes, which a plain C string would drop. The entry
    // would then be two bytes short and the offsets would no longer point at the images.
    file += std::string("\x04\x04\x00\x00", 4);
    PutU16(&file, 1);
    PutU16(&file, 32);
    // Only the stated size grows, not the data or the offsets. With one bitmap and extraSize 1,
    // the entry claims 121 bytes from offset 22 and so ends at 143 in a file of 142 bytes.
    PutU32(&file, static_cast<uint32_t>(image.size()) + (i == 0 ? extraSize : 0));
    PutU32(&file, offset);
    offset += static_cast<uint32_t>(image.size());
    data += image;
  }
  return file + data;
}

// The findings of a check that concern the icons: lines naming [Icon], [OEM] Update or
// [Shortcut] Ico.
std::string IconFindings(const std::string& output) {
  std::istringstream in(output);
  std::string line, found;
  while (std::getline(in, line)) {
    if (line.find("[Icon]") != std::string::npos ||
        line.find("[OEM] Update") != std::string::npos ||
        line.find("[Shortcut] Ico") != std::string::npos) {
      // A line is taken once even if it matches more than one of the names, and the order of the
      // output is kept, so the result can be compared as one text.
      found += line + "\n";
    }
  }
  return found;
}

class MediumIconCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's
    // folders; the next line clears what an earlier run with the same number left.
    root = fs::temp_directory_path() / ("mkmedium-icons-" + std::to_string(getpid()));
    fs::remove_all(root);
    WriteHost(root / "src/bin/Prog.exe", "MZ prog");
    WriteHost(root / "src/bin/Tool.exe", "MZ tool");
    WriteHost(root / "src/bin/prog.ico", IconFile({false}));
    WriteHost(root / "template/Setup.ini",
              "[OEM]\r\nUpdate=2\r\n"
              "[Shortcut]\r\nIco=prog.ico\r\n"
              "[Icon]\r\nNumber=2\r\nObjectFile1=Prog.exe\r\nObjectIcon1=brand.ico\r\n"
              "ObjectFile2=Tool.exe\r\nObjectIcon2=tool.ico\r\n");
    // No case replaces this icon, so a finding about its fourth image would show up as an extra
    // line and fail the comparison, the sound case included.
    WriteHost(root / "template/brand.ico", IconFile({false, false, false, true}));
    WriteHost(root / "template/tool.ico", IconFile({false}));
    const ToolRun built =
        Mkmedium("build " + (root / "src").string() + " " + (root / "good").string() + " --ini " +
                 (root / "template/Setup.ini").string());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs on a medium
    // that was not built.
    ASSERT_EQ(built.status, 0) << built.output;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

// Each case spoils a copy of a sound medium (a PNG fourth image, which no mode uses) and
// lists every icon finding the check then makes, in its order.
TEST_F(MediumIconCheckTest, EachIconFaultIsFoundWithItsKey) {
  // One row of the table: edits replace text in Setup.ini, files replace medium files by name, and
  // empty content means the file is removed. The findings are the complete expected text, and
  // error tells whether the check must exit with a status other than 0.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;  // in Setup.ini
    std::vector<std::pair<std::string, std::string>> files;  // replaced on the medium
    const char* findings;
    bool error;
  };
  // Case keeps a bare pointer to this text, so the string has to be declared before the table and
  // live as long as it.
  const std::string climbs =
      "warning: [Icon] ObjectFile1 (line 7): the setup refuses \"..\\Prog.exe\" (the name climbs "
      "out of the target folder); the pair changes no icon\n";
  // Update decides how many images matter. With 2, a PNG as image 3 is reported; with 0, a PNG as
  // image 2 passes and only one as image 1 is reported.
  const Case cases[] = {
      {"sound", {}, {}, "", false},
      {"file climbs out",
       {{"ObjectFile1=Prog.exe", "ObjectFile1=..\\Prog.exe"}},
       {},
       climbs.c_str(),
       false},
      {"absolute icon",
       {{"ObjectIcon2=tool.ico", "ObjectIcon2=C:\\tool.ico"}},
       {},
       "warning: [Icon] ObjectIcon2 (line 10): the setup refuses \"C:\\tool.ico\" (the name holds "
       "a "
       "drive or a colon); the pair changes no icon\n",
       false},
      {"empty file",
       {{"ObjectFile2=Tool.exe", "ObjectFile2="}},
       {},
       "warning: [Icon] ObjectFile2 (line 9): the setup refuses \"\" (the name is empty); the "
       "pair changes no icon\n",
       false},
      {"not installed",
       {{"ObjectFile2=Tool.exe", "ObjectFile2=Gone.exe"}},
       {},
       "warning: [Icon] ObjectFile2 (line 9): bin\\Gone.exe is not in the payload; its icon is "
       "not replaced\n",
       false},
      {"icon missing beside Setup.ini",
       {},
       {{"tool.ico", ""}},
       "error: [Icon] ObjectIcon2 (line 10): the icon file tool.ico is not on the medium\n",
       true},
      {"not an icon",
       {},
       {{"tool.ico", "icon"}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico is not an icon file (its header is not "
       "reserved 0, type 1)\n",
       false},
      {"no image",
       {},
       {{"tool.ico", IconFile({})}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico holds no image\n",
       false},
      {"short directory",
       {},
       {{"tool.ico", IconFile({false, false}).substr(0, 30)}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico is shorter than its directory of 2 "
       "images\n",
       false},
      {"image past the end",
       {},
       {{"tool.ico", IconFile({false}, 1)}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico has image 1 past its end\n",
       false},
      {"PNG among the three a temporary icon keeps",
       {},
       {{"tool.ico", IconFile({false, false, true})}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico has image 3 in PNG form; the setup takes "
       "every image as a bitmap\n",
       false},
      {"PNG after the first image, direct mode",
       {{"Update=2", "Update=0"}},
       {{"tool.ico", IconFile({false, true})}},
       "",
       false},
      {"PNG first image, direct mode",
       {{"Update=2", "Update=0"}},
       {{"tool.ico", IconFile({true})}},
       "warning: [Icon] ObjectIcon2 (line 10): tool.ico has image 1 in PNG form; the setup takes "
       "every image as a bitmap\n",
       false},
      {"direct mode, Ico an icon copy",
       {{"Update=2", "Update=0"}, {"Ico=prog.ico", "Ico=tool.ico"}},
       {},
       "",
       false},
      {"direct mode, Ico nowhere",
       {{"Update=2", "Update=0"}, {"Ico=prog.ico", "Ico=none.ico"}},
       {},
       "warning: [Shortcut] Ico (line 4): bin\\none.ico is neither in the payload nor an [Icon] "
       "icon file; the shortcuts get no icon\n",
       false},
      {"Update 1",
       {{"Update=2", "Update=1"}},
       {},
       "warning: [OEM] Update (line 2): 1 points the desktop shortcut's icon at tool.ico on the "
       "medium, which is gone when the medium is; the start-menu shortcut's temp1.ico is "
       "deleted\n",
       false},
      {"temporary icons without pairs",
       {{"Number=2", "Number=0"}},
       {},
       "warning: [Icon] ObjectFile1 (line 7): not read, [Icon] Number is 0\n"
       "warning: [Icon] ObjectFile2 (line 9): not read, [Icon] Number is 0\n"
       "warning: [Icon] ObjectIcon1 (line 8): not read, [Icon] Number is 0\n"
       "warning: [Icon] ObjectIcon2 (line 10): not read, [Icon] Number is 0\n"
       "warning: [OEM] Update (line 2): 2 with no [Icon] pair; the shortcuts name temp1.ico, "
       "which is not made, and get no icon\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old copy must go first: fs::copy without an overwrite option fails on files that exist,
    // and the faults of the last case would otherwise stay.
    fs::remove_all(root / "out");
    fs::copy(root / "good", root / "out", fs::copy_options::recursive);
    std::string ini = ReadHost(root / "out/Setup.ini");
    for (const auto& [from, to] : c.edits) {
      // The first match is replaced, and a later edit searches the text already changed. A pattern
      // must therefore occur first in the section it is meant for, as Number=2 does under [Icon].
      const size_t at = ini.find(from);
      // A pattern that is not found would leave the medium sound and test nothing, so it ends the
      // whole test.
      ASSERT_NE(at, std::string::npos) << from;
      ini.replace(at, from.size(), to);
    }
    WriteHost(root / "out/Setup.ini", ini);
    for (const auto& [name, content] : c.files) {
      fs::remove(root / "out" / name);
      if (!content.empty()) WriteHost(root / "out" / name, content);
    }
    const ToolRun checked = Mkmedium("check " + (root / "out").string());
    // Comparing the full text also catches surplus findings and a changed order, which a search
    // for one message would miss.
    EXPECT_EQ(c.findings, IconFindings(checked.output)) << checked.output;
    // Warnings alone leave the exit status at 0; of these cases only the missing icon file is an
    // error.
    EXPECT_EQ(c.error, checked.status != 0) << checked.output;
  }
}

}  // namespace
}  // namespace setup
