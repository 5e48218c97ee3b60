/*
 * Checks shell links first as bytes and then as objects of an emulated machine. The format tests
 * send a shared list of links through the writer and back through the reader, have an outside tool
 * read the same files, and feed the reader cut or altered bytes. The machine tests set fields
 * through one interface of a link object and save or load through another, with COM initialised on
 * the thread beforehand. They then read the stored file directly, to see what the machine added
 * about the target. The last test looks at how a machine dump prints good and unreadable links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/AnsiCodePage.h"
#include "platform/emulated/MachineDump.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "unit/common/LnkInfo.h"

namespace setup::emulated::test {
namespace {

// Given to the writer and the reader alike, since the fields are held as single-byte text: byte
// 0x80 stands for U+20AC in this code page.
constexpr uint32_t kCodePage = 1252;

struct LinkCase {
  const char* name;
  ShellLinkData link;
};

// Fills the fields that most cases vary and leaves the rest at their defaults. The serial number
// is set even for a link without a target, which the round trip has to allow for.
ShellLinkData Link(std::string target, std::string workingDirectory, std::string description,
                   std::string iconLocation, int32_t iconIndex) {
  ShellLinkData link;
  link.target = std::move(target);
  link.workingDirectory = std::move(workingDirectory);
  link.description = std::move(description);
  link.iconLocation = std::move(iconLocation);
  link.iconIndex = iconIndex;
  link.driveSerialNumber = 0x5E7A0043;
  return link;
}

// Built once, on first use. The first entry is also the sample for the tests of cut and altered
// bytes, so it must keep a target and its strings.
const std::vector<LinkCase>& LinkCases() {
  static const std::vector<LinkCase> cases = [] {
    std::vector<LinkCase> all = {
        {"every field", Link("C:\\Program Files\\Prog\\prog.exe", "C:\\Program Files\\Prog\\bin",
                             "The programmer", "C:\\Program Files\\Prog\\bin\\prog.ico", 0)},
        {"target only", Link("C:\\Prog\\prog.exe", "", "", "", 0)},
        {"no target", Link("", "C:\\Prog", "Only a description", "", 0)},
        {"icon index", Link("C:\\Prog\\prog.exe", "", "", "C:\\Windows\\shell.dll", -3)},
        {"western characters",
         Link("C:\\Programme\\Ger\xe4te\\g.exe", "C:\\Programme", "\x80 5 \x96 caf\xe9", "", 0)},
        {"long description", Link("C:\\P\\p.exe", "", std::string(1000, 'd'), "", 0)},
    };
    // Sets the fields that Link() leaves alone. The three times differ from one another, so
    // swapping two of them on the way through the file would be noticed.
    ShellLinkData shown = Link("C:\\P\\p.exe", "C:\\P", "minimised", "", 0);
    shown.showCommand = win::kSwShowMinNoActive;
    shown.fileAttributes = win::kFileAttributeArchive | win::kFileAttributeReadonly;
    shown.times = {125911584000000000ull, 125911584010000000ull, 125911584020000000ull};
    shown.fileSize = 12345;
    shown.arguments = "/quiet";
    shown.relativePath = "..\\P\\p.exe";
    shown.volumeLabel = "SYSTEM";
    all.push_back({"header fields", shown});
    return all;
  }();
  return cases;
}

// Turns a link into one line, so a failed comparison shows the whole link. The round trip compares
// nothing but this text: a field left out here goes unchecked unless it is tested separately, as
// hasIdList is.
std::string Describe(const ShellLinkData& link) {
  return "target \"" + link.target + "\" workdir \"" + link.workingDirectory + "\" description \"" +
         link.description + "\" icon \"" + link.iconLocation + "\"," +
         std::to_string(link.iconIndex) + " arguments \"" + link.arguments + "\" relative \"" +
         link.relativePath + "\" show " + std::to_string(link.showCommand) + " attributes " +
         std::to_string(link.fileAttributes) + " size " + std::to_string(link.fileSize) +
         " times " + std::to_string(link.times.creation) + "/" +
         std::to_string(link.times.lastAccess) + "/" + std::to_string(link.times.lastWrite) +
         " volume " + std::to_string(link.driveType) + "/" +
         std::to_string(link.driveSerialNumber) + "/\"" + link.volumeLabel + "\"";
}

// Encodes each UTF-16 unit by itself and does not join surrogate pairs, which is enough for code
// page 1252. Byte 0xe4 becomes C3 A4, and byte 0x80, being U+20AC, takes the three-byte branch and
// becomes E2 82 AC.
std::string ToUtf8(const std::string& ansi) {
  std::string out;
  for (char16_t c : AnsiToUtf16(ansi, kCodePage)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(ShellLinkFormatTest, ReadsBackEveryFieldItWrote) {
  for (const LinkCase& testCase : LinkCases()) {
    ShellLinkData read;
    std::string error;
    ASSERT_TRUE(ReadShellLink(WriteShellLink(testCase.link, kCodePage), kCodePage, &read, &error))
        << testCase.name << ": " << error;
    ShellLinkData expected = testCase.link;
    // Without a target there is no link information, so no volume either.
    if (expected.target.empty()) expected.driveType = 0, expected.driveSerialNumber = 0;
    EXPECT_EQ(Describe(expected), Describe(read)) << testCase.name;
    EXPECT_FALSE(read.hasIdList) << testCase.name;
  }
}

TEST(ShellLinkFormatTest, AStringWhoseCountHoldsItsTerminatorEndsThere) {
  // Wine's link object counts the terminator into each string it writes.
  std::string bytes = WriteShellLink(Link("C:\\P\\p.exe", "", "ab", "", 0), kCodePage);
  // A string is stored as a 16-bit count followed by UTF-16 units, so "ab" is 02 00 61 00 62 00.
  const std::string counted("\x02\0a\0b\0", 6);
  const size_t at = bytes.find(counted);
  ASSERT_NE(at, std::string::npos);
  // The count goes from 2 to 3 and a zero unit is added, which makes the bytes two longer. The
  // reader must drop that unit and not return "ab" with a zero behind it.
  bytes.replace(at, counted.size(), std::string("\x03\0a\0b\0\0\0", 8));
  ShellLinkData read;
  std::string error;
  ASSERT_TRUE(ReadShellLink(bytes, kCodePage, &read, &error)) << error;
  EXPECT_EQ("ab", read.description);
}

// A writer and a reader that share a mistake would still agree with each other, so a separate
// program reads the files here.
TEST(ShellLinkFormatTest, LnkInfoReadsTheFieldsWeWrote) {
  if (!setup::testing::HaveLnkInfo())
    GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed; CI has it";
  CTempFolder folder;
  for (const LinkCase& testCase : LinkCases()) {
    const ShellLinkData& link = testCase.link;
    const std::string host = folder.Path() + "/case.lnk";
    WriteHost(host, WriteShellLink(link, kCodePage));
    const auto fields = setup::testing::LnkInfoFields(host);
    ASSERT_TRUE(fields) << testCase.name << ": lnkinfo rejected the file";
    // The tool's listing and the link have to express an absent field alike: both lambdas turn it
    // into "(none)", so an empty string must not be listed at all.
    auto field = [&](const char* name) {
      const auto it = fields->find(name);
      return it == fields->end() ? std::string("(none)") : it->second;
    };
    auto expected = [](const std::string& text) {
      return text.empty() ? std::string("(none)") : ToUtf8(text);
    };
    EXPECT_EQ(expected(link.target), field("Local path")) << testCase.name;
    EXPECT_EQ(expected(link.workingDirectory), field("Working directory")) << testCase.name;
    EXPECT_EQ(expected(link.description), field("Description")) << testCase.name;
    EXPECT_EQ(expected(link.iconLocation), field("Icon location")) << testCase.name;
    // Compared without the lambda, because a number is expected even when it is 0.
    EXPECT_EQ(std::to_string(link.iconIndex), field("Icon index")) << testCase.name;
    EXPECT_EQ(expected(link.arguments), field("Command line arguments")) << testCase.name;
    EXPECT_EQ(expected(link.relativePath), field("Relative path")) << testCase.name;
  }
}

TEST(ShellLinkFormatTest, RejectsWhatIsNoLinkOrIsCutShort) {
  const std::string bytes = WriteShellLink(LinkCases()[0].link, kCodePage);
  ShellLinkData read;
  std::string error;
  // Everything up to the last string is needed; only the terminal block may be missing.
  for (size_t size = 0; size + 4 < bytes.size(); ++size) {
    EXPECT_FALSE(ReadShellLink(bytes.substr(0, size), kCodePage, &read, &error))
        << "a link cut to " << size << " of " << bytes.size() << " bytes was read";
  }
  std::string otherClass = bytes;
  // The class identifier follows the 4-byte header size, so this changes its first byte and leaves
  // the size valid.
  otherClass[4] = 0x02;
  EXPECT_FALSE(ReadShellLink(otherClass, kCodePage, &read, &error));
  EXPECT_EQ("not a link file: another class", error);
  // A link information whose offsets point outside it.
  std::string badOffset = bytes;
  // The header takes 0x4C bytes and no ID list follows it, so the link information starts right
  // there. Its offset 16 holds the position of the local path, which now lies beyond the end of
  // the block.
  badOffset[0x4C + 16] = '\x7f';
  EXPECT_FALSE(ReadShellLink(badOffset, kCodePage, &read, &error));
  EXPECT_EQ("link information: local base path out of range", error);
}

using EmulatedShellLinkTest = MachineTest;

// Pairs Initialize with Uninitialize for a scope, so that the count is balanced even when a failed
// ASSERT_ leaves the test early. It keeps a reference, so the links must outlive it.
class CCom {
 public:
  explicit CCom(IShellLinks& links) : links(links) { links.Initialize(); }
  ~CCom() { links.Uninitialize(); }

 private:
  IShellLinks& links;
};

std::u16string Wide(IShellLinks& links, const std::string& path) {
  std::u16string wide;
  EXPECT_TRUE(links.AnsiToWide(path, 256, &wide)) << path;
  return wide;
}

TEST_F(EmulatedShellLinkTest, SavedLinkLoadsWithItsFieldsAndTheTargetsFacts) {
  IShellLinks& links = machine->ShellLinks();
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Prog"));
  ASSERT_TRUE(WriteFile("C:\\Prog\\prog.exe", "MZ12"));
  // Declared before the link objects: locals are destroyed in reverse order, so the objects and
  // their interfaces are gone before COM is uninitialised.
  CCom com(links);
  HResult result = 0;
  auto object = links.CreateLink(&result);
  ASSERT_NE(object, nullptr);
  // Both interfaces belong to the same object: what is set through "edit" is what "file" saves.
  auto edit = object->QueryShellLink(&result);
  auto file = object->QueryPersistFile(&result);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(file, nullptr);
  // Spelt as a user might: the shell makes the path full and single-backslashed.
  EXPECT_EQ(win::kSOk, edit->SetPath("c:\\prog\\\\prog.exe"));
  edit->SetWorkingDirectory("C:\\Prog");
  edit->SetDescription("Prog");
  edit->SetIconLocation("C:\\Prog\\prog.ico", 2);
  ASSERT_EQ(win::kSOk, file->Save(Wide(links, "C:\\Prog\\Prog.lnk"), false));

  auto reader = links.CreateLink(&result);
  auto readEdit = reader->QueryShellLink(&result);
  auto readFile = reader->QueryPersistFile(&result);
  // Loaded under another spelling of the path, since file names on the machine ignore case.
  ASSERT_EQ(win::kSOk, readFile->Load(Wide(links, "C:\\PROG\\prog.lnk"), win::kStgmRead));
  EXPECT_EQ(win::kSOk, readEdit->Resolve(win::kSlrNoUi));
  std::string text;
  int index = 0;
  EXPECT_EQ(win::kSOk, readEdit->GetPath(260, win::kSlgpRawPath, &text));
  // The drive letter is raised and the double backslash folded, but "prog" keeps the case it was
  // given in, although the folder is called "Prog".
  EXPECT_EQ("C:\\prog\\prog.exe", text);
  readEdit->GetWorkingDirectory(260, &text);
  EXPECT_EQ("C:\\Prog", text);
  readEdit->GetDescription(3, &text);
  EXPECT_EQ("Pr", text) << "a getter fills capacity - 1 characters";
  readEdit->GetIconLocation(260, &text, &index);
  EXPECT_EQ("C:\\Prog\\prog.ico,2", text + "," + std::to_string(index));

  // Reads the file from the host without the link object, to see the facts about the target that
  // no setter was given.
  ShellLinkData stored;
  std::string error;
  ASSERT_TRUE(ReadShellLink(ReadHost(HostC("Prog/Prog.lnk")), kCodePage, &stored, &error)) << error;
  // The size of the target, whose contents are the four characters "MZ12".
  EXPECT_EQ(4u, stored.fileSize);
  EXPECT_EQ(win::kFileAttributeArchive, stored.fileAttributes);
  EXPECT_NE(0u, stored.times.lastWrite);
  EXPECT_EQ(DriveSerialNumber('C'), stored.driveSerialNumber);
}

TEST_F(EmulatedShellLinkTest, FailsAsTheSystemDoes) {
  IShellLinks& links = machine->ShellLinks();
  HResult result = 0;
  EXPECT_EQ(links.CreateLink(&result), nullptr) << "no COM on this thread yet";
  EXPECT_EQ(win::kCoENotInitialized, result);

  CCom com(links);
  // A false result is still a success in COM and counts as one more initialisation, so it needs
  // the Uninitialize that follows. The one made by "com" stays in force, as the next CreateLink
  // shows.
  EXPECT_EQ(win::kSFalse, links.Initialize()) << "a second CoInitialize on the thread";
  links.Uninitialize();
  auto object = links.CreateLink(&result);
  ASSERT_NE(object, nullptr);
  auto edit = object->QueryShellLink(&result);
  auto file = object->QueryPersistFile(&result);
  EXPECT_EQ(win::kSFalse, edit->SetPath("C:\\Missing\\prog.exe")) << "a target that is not there";
  // A missing folder and a missing file give different codes: here the folder does not exist,
  // while in the load below C:\Windows does and only the file is missing.
  EXPECT_EQ(win::HResultFromWin32(win::kErrorPathNotFound),
            file->Save(Wide(links, "C:\\No Folder\\x.lnk"), false));
  EXPECT_EQ(win::HResultFromWin32(win::kErrorFileNotFound),
            file->Load(Wide(links, "C:\\Windows\\x.lnk"), win::kStgmRead));
  ASSERT_TRUE(WriteFile("C:\\Windows\\text.lnk", "not a link"));
  // The file is there but its contents are not a link, which gives the general failure code and
  // not a file error.
  EXPECT_EQ(win::kEFail, file->Load(Wide(links, "C:\\Windows\\text.lnk"), win::kStgmRead));

  // 255 characters and the terminator fill the 256 units; one more does not fit.
  std::u16string wide = u"untouched";
  EXPECT_TRUE(links.AnsiToWide(std::string(255, 'a'), 256, &wide));
  EXPECT_EQ(255u, wide.size());
  wide = u"untouched";
  EXPECT_FALSE(links.AnsiToWide(std::string(256, 'a'), 256, &wide));
  // A conversion that does not fit must leave the output alone and not deliver a shortened path.
  EXPECT_EQ(u"untouched", wide);
  // One character and its terminator fill a capacity of 2 exactly.
  EXPECT_TRUE(links.AnsiToWide("\x80", 2, &wide));
  EXPECT_EQ(u"\u20ac", wide) << "the machine's code page 1252";
}

TEST_F(EmulatedShellLinkTest, DumpShowsALinksFields) {
  ShellLinkData link = Link("C:\\Prog\\prog.exe", "C:\\Prog\\bin", "Prog \"1\"", "C:\\p.ico", 1);
  // The extension is in capitals to show that the dump recognises links whatever the case of their
  // names.
  ASSERT_TRUE(WriteFile("C:\\Windows\\Prog.LNK", WriteShellLink(link, kCodePage)));
  ASSERT_TRUE(WriteFile("C:\\Windows\\broken.lnk", "xyz"));
  const std::string dump = DumpMachine(*machine);
  // The line breaks at both ends pin down the whole line. Quotes inside a field are printed as
  // \x22, so "1" in quotes reads \x221\x22, and show=1 is the default that Link() leaves. The
  // broken file gets a line with the reader's error and does not stop the dump.
  for (const char* line :
       {"\nlink C:\\Windows\\Prog.LNK target=\"C:\\Prog\\prog.exe\" arguments=\"\" "
        "workdir=\"C:\\Prog\\bin\" description=\"Prog \\x221\\x22\" icon=\"C:\\p.ico\",1 show=1\n",
        "\nlink C:\\Windows\\broken.lnk unreadable: not a link file: bad header size\n"}) {
    EXPECT_NE(dump.find(line), std::string::npos) << "expected" << line << "in:\n" << dump;
  }
}

}  // namespace
}  // namespace setup::emulated::test
