// The program icon steps on an emulated machine: the icon copies of direct mode, the temporary
// icons with their first three images, the icon source handed to the shortcut step, names from
// the medium that would reach outside their folders, the desktop link re-pointed through the
// link object in the order of its calls (each failure leaving the link as it was), and the
// deletion of the first two temporary icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "install/ProgramIcons.h"
#include "install/Shortcuts.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "platform/emulated/PeFile.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "setup/SetupState.h"
#include "unit/common/PeFixture.h"
#include "unit/common/WizardFixture.h"
#include "unit/icons/IconBytes.h"

namespace setup::testing {
namespace {

using emulated::ResourceTable;
using test::Bitmap;
using test::IconFile;
using test::Image;

const char* const kInstallDir = "C:\\Program Files\\Prog";
const char* const kBin = "C:\\Program Files\\Prog\\bin";
const char* const kReadHeaderFailed = "读图标文件头时出错!";

// Images that differ, in the sizes and depths icons come in.
std::vector<std::string> Images(size_t count) {
  // The kinds repeat after five. The first one matters most to the tests, because image 0 is the
  // one a program is expected to receive; the empty braces leave a Bitmap with its default
  // members.
  const Bitmap kinds[] = {{.width = 48, .height = 48, .bitCount = 32},
                          {},
                          {.width = 16, .height = 16, .bitCount = 8},
                          {.width = 24, .height = 24, .bitCount = 4},
                          {.width = 16, .height = 16, .bitCount = 1}};
  std::vector<std::string> images;
  for (size_t i = 0; i < count; ++i) {
    Bitmap bitmap = kinds[i % 5];
    // The image size must not be zero here: a temporary icon is expected to have it cleared, and
    // with zero in the source the tests could not tell a cleared field from one copied unchanged.
    // Image 0 gets 100, image 4 gets 104.
    bitmap.sizeImage = 100 + static_cast<uint32_t>(i);
    // The second argument is 10, 50, 90, 130 and 170 for the first five images, so two images of
    // the same kind of data still differ. From the eighth image on (10 + 280 = 290) the cast
    // wraps.
    images.push_back(Image(bitmap, static_cast<uint8_t>(10 + 40 * i)));
  }
  return images;
}

// The icon group a program gets from an icon file: one entry, the first twelve bytes of the
// file's first directory entry, image number 1.
std::string GroupOf(const std::string& iconFile) {
  // The lengths are given because the literals contain zero bytes; built from the pointer alone,
  // the header would be an empty string. An icon file has a six-byte header and sixteen-byte
  // entries, so bytes 6 to 17 are the first entry without its four-byte file offset, and the
  // two-byte image number takes the place of that offset. The file must hold at least one image,
  // or the result lacks its entry.
  return std::string("\0\0\1\0\1\0", 6) + iconFile.substr(6, 12) + std::string("\1\0", 2);
}

// A program with the resources programs usually have (an icon group 128 among them).
std::string ProgramWithResources() {
  PeRecipe recipe;
  recipe.resourceAt = 2;
  recipe.resources = SampleResources();
  return MakePe(recipe);
}

// What a temporary icon of these images holds: the first three, without biSizeImage.
std::string TempIconOf(std::vector<std::string> images) {
  // The list is a copy, so trimming and clearing here leave the caller's images as they were. A
  // list of three or fewer keeps its length: resize would otherwise add empty images to it.
  if (images.size() > 3) images.resize(3);
  // biSizeImage lies 20 bytes into a BITMAPINFOHEADER, after the size, width, height, planes, bit
  // count and compression fields (4 + 4 + 4 + 2 + 2 + 4).
  for (std::string& image : images) test::Put32(image, 20, 0);
  return IconFile(images);
}

// The link object's calls as "Name" lines; the call named in failAt fails with E_FAIL.
class CLinkLog {
 public:
  std::vector<std::string> calls;
  std::string failAt;

  // The inner call is usually written as the argument for passed, so it has already run when the
  // failure is put in place of its result. A test that needs the call not to happen has to stop it
  // earlier, as CLoggedFile::Save does.
  HResult Call(const std::string& name, HResult passed) {
    calls.push_back(name);
    // The whole line is compared, arguments included: "Load 0" matches and "Load" does not. Each
    // call with that line fails, not just the first, and the empty default matches no line the
    // wrappers write.
    return name == failAt ? win::kEFail : passed;
  }
};

// Passes each call on to the real edit interface and logs it. It owns the inner object but only
// refers to the log, which therefore has to outlive it, because the destructor writes there too.
class CLoggedEdit final : public IShellLinkEdit {
 public:
  CLoggedEdit(std::unique_ptr<IShellLinkEdit> inner, CLinkLog& log)
      : inner(std::move(inner)), log(log) {}
  // The body runs before the members are destroyed, so the line is in the log before the inner
  // interface is let go. This makes the order of the releases visible to the tests.
  ~CLoggedEdit() override { log.calls.push_back("Release IShellLinkA"); }

  HResult SetPath(const std::string& path) override {
    return log.Call("SetPath", inner->SetPath(path));
  }
  HResult SetWorkingDirectory(const std::string& folder) override {
    return log.Call("SetWorkingDirectory", inner->SetWorkingDirectory(folder));
  }
  HResult SetDescription(const std::string& text) override {
    return log.Call("SetDescription", inner->SetDescription(text));
  }
  // The path and the index become part of the line, so comparing the log also checks which icon
  // was set, and failAt would need the same full text to match.
  HResult SetIconLocation(const std::string& path, int index) override {
    return log.Call("SetIconLocation " + path + "," + std::to_string(index),
                    inner->SetIconLocation(path, index));
  }
  // Capacity and flags go into the line, which lets the expected "GetPath 260 4" pin both the
  // buffer size and the flags used by the step.
  HResult GetPath(size_t capacity, uint32_t flags, std::string* path) override {
    const HResult result = inner->GetPath(capacity, flags, path);
    return log.Call("GetPath " + std::to_string(capacity) + " " + std::to_string(flags), result);
  }
  HResult GetWorkingDirectory(size_t capacity, std::string* folder) override {
    return log.Call("GetWorkingDirectory", inner->GetWorkingDirectory(capacity, folder));
  }
  HResult GetDescription(size_t capacity, std::string* text) override {
    const HResult result = inner->GetDescription(capacity, text);
    return log.Call("GetDescription " + std::to_string(capacity), result);
  }
  HResult GetIconLocation(size_t capacity, std::string* path, int* index) override {
    return log.Call("GetIconLocation", inner->GetIconLocation(capacity, path, index));
  }
  HResult Resolve(uint32_t flags) override {
    return log.Call("Resolve " + std::to_string(flags), inner->Resolve(flags));
  }

 private:
  std::unique_ptr<IShellLinkEdit> inner;
  CLinkLog& log;
};

// The file interface with its calls logged, under the same ownership as CLoggedEdit: the inner
// object is its own, the log is borrowed.
class CLoggedFile final : public IShellLinkFile {
 public:
  CLoggedFile(std::unique_ptr<IShellLinkFile> inner, CLinkLog& log)
      : inner(std::move(inner)), log(log) {}
  ~CLoggedFile() override { log.calls.push_back("Release IPersistFile"); }

  // Save is the one call whose failure is decided before the inner object is reached, since its
  // effect on disk could not be taken back. The line is plain "Save" when it fails and "Save once"
  // or "Save remember" when it goes through, so failAt is "Save" although a good run never logs
  // that.
  HResult Save(const std::u16string& path, bool remember) override {
    // A failing Save writes nothing.
    if (log.failAt == "Save") return log.Call("Save", win::kSOk);
    return log.Call(std::string("Save ") + (remember ? "remember" : "once"),
                    inner->Save(path, remember));
  }
  HResult Load(const std::u16string& path, uint32_t mode) override {
    return log.Call("Load " + std::to_string(mode), inner->Load(path, mode));
  }

 private:
  std::unique_ptr<IShellLinkFile> inner;
  CLinkLog& log;
};

// Hands out its interfaces wrapped in turn, so that later calls on them reach the same log. Its
// own release is logged like theirs.
class CLoggedObject final : public IShellLinkObject {
 public:
  CLoggedObject(std::unique_ptr<IShellLinkObject> inner, CLinkLog& log)
      : inner(std::move(inner)), log(log) {}
  ~CLoggedObject() override { log.calls.push_back("Release object"); }

  // The query is logged before it is made, so a refused one still leaves its line. A null from the
  // inner object stays null instead of being wrapped, and the caller sees the inner object's
  // result code.
  std::unique_ptr<IShellLinkEdit> QueryShellLink(HResult* result) override {
    log.calls.push_back("QueryInterface IShellLinkA");
    auto edit = inner->QueryShellLink(result);
    return edit ? std::make_unique<CLoggedEdit>(std::move(edit), log) : nullptr;
  }
  std::unique_ptr<IShellLinkFile> QueryPersistFile(HResult* result) override {
    log.calls.push_back("QueryInterface IPersistFile");
    auto file = inner->QueryPersistFile(result);
    return file ? std::make_unique<CLoggedFile>(std::move(file), log) : nullptr;
  }

 private:
  std::unique_ptr<IShellLinkObject> inner;
  CLinkLog& log;
};

// The entry point to the logged objects. Initialize and Uninitialize are passed on without a line,
// which is why the expected logs begin with CoCreateInstance.
class CLoggedLinks final : public IShellLinks {
 public:
  CLoggedLinks(IShellLinks& inner, CLinkLog& log) : inner(inner), log(log) {}
  HResult Initialize() override { return inner.Initialize(); }
  void Uninitialize() override { inner.Uninitialize(); }
  std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) override {
    // Logged ahead of the creation, so the line is there even when no object comes back. The
    // failures here come from the fault platform beneath and not from failAt, which this call does
    // not consult.
    log.calls.push_back("CoCreateInstance");
    auto object = inner.CreateLink(result);
    return object ? std::make_unique<CLoggedObject>(std::move(object), log) : nullptr;
  }
  bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) override {
    // The capacity is logged to show how much room the step gives the wide path. The result is
    // passed on as it is, so failAt has no effect on the conversion.
    log.calls.push_back("MultiByteToWideChar " + std::to_string(capacity));
    return inner.AnsiToWide(text, capacity, wide);
  }

 private:
  IShellLinks& inner;
  CLinkLog& log;
};

// The fault platform with the link object's calls logged.
class CLoggedPlatform final : public CFaultPlatform {
 public:
  explicit CLoggedPlatform(IPlatform& inner) : CFaultPlatform(inner) {}
  IShellLinks& ShellLinks() override { return logged; }
  // Declared before logged, which holds a reference to it: members are destroyed in reverse order,
  // so the log is still there while the wrapper goes away.
  CLinkLog log;

 private:
  // The qualified name calls the base class version. An unqualified call would reach the override
  // above and return logged itself, which is just being built. With the fault platform inside the
  // wrapper, calls it makes fail are logged too.
  CLoggedLinks logged{CFaultPlatform::ShellLinks(), log};
};

// Runs each test on the emulated machine, seen through the logging platform, with the medium in D:
// and two programs already in the bin folder. Setup files and expectations go through the host's
// files, while the icon steps work through Os().
class ProgramIconsTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    platform = std::make_unique<CLoggedPlatform>(*machine);
    SetOs(platform.get());
    SetupState& state = State();
    state.setupDir = "D:";
    state.installDir = kInstallDir;
    // The install folder has to be made before the bin folder that lies in it. The assertions end
    // the setup at once, as nothing after them makes sense without these folders.
    ASSERT_TRUE(Os().Files().CreateDirectory(kInstallDir));
    ASSERT_TRUE(Os().Files().CreateDirectory(kBin));
    // Prog.exe has icons of its own, Tool.exe no resources at all.
    WriteHostFile(std::string(kBin) + "\\Prog.exe", ProgramWithResources());
    WriteHostFile(std::string(kBin) + "\\Tool.exe", MakePe(PeRecipe{}));
  }
  void TearDown() override {
    // The order matters: the global platform pointer is cleared before its object is destroyed,
    // and the object goes before the base class tears down the machine it refers to.
    SetOs(nullptr);
    platform.reset();
    WizardTest::TearDown();
  }

  // [Icon] with the pairs given ("file|icon"), and [OEM] Update.
  void WriteIconIni(const std::vector<std::string>& pairs, int update = 2) {
    // The pairs are numbered from 1, so {"Prog.exe|brand.ico"} gives Number=1,
    // ObjectFile1=Prog.exe and ObjectIcon1=brand.ico. The tests use Update 0 with the direct mode
    // and 2 with the temporary icons.
    std::string ini = "[OEM]\nUpdate=" + std::to_string(update) +
                      "\n[Icon]\nNumber=" + std::to_string(pairs.size()) + "\n";
    for (size_t i = 0; i < pairs.size(); ++i) {
      // Either side of the bar may be empty, which gives a key without a value; the tests for
      // refused names use this. The first bar separates, so a file name cannot contain one.
      const size_t bar = pairs[i].find('|');
      const std::string n = std::to_string(i + 1);
      ini += "ObjectFile" + n + "=" + pairs[i].substr(0, bar) + "\n";
      ini += "ObjectIcon" + n + "=" + pairs[i].substr(bar + 1) + "\n";
    }
    WriteSetupIni(ini);
  }

  // The files of the bin folder, "name size" each, in the host's order of names.
  std::string BinFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host(kBin)))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted by their bytes. Capitals
    // come before small letters, which puts Prog.exe and Tool.exe ahead of brand.ico and temp1.ico
    // in the expected lists.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
  }

  // A link on the desktop to Prog.exe with an icon of its own.
  std::string MakeDesktopLink() {
    const std::string desktop = emulated::ShellFoldersOf(machine->Facts()).desktop;
    const std::string path = desktop + "\\Prog.lnk";
    // The link file is written directly and not through the link object, so making it leaves no
    // line in the log. Its icon location differs from the D:\brand.ico the tests set, which makes
    // both a change and an unchanged link recognisable.
    emulated::ShellLinkData link;
    link.target = std::string(kBin) + "\\Prog.exe";
    link.workingDirectory = kBin;
    link.description = "Prog programmer";
    link.iconLocation = std::string(kBin) + "\\temp1.ico";
    WriteHostFile(path, emulated::WriteShellLink(link, machine->Facts().codePage));
    return path;
  }

  // The resources of a program in bin; empty after a failure, which is reported.
  emulated::ResourceTable ResourcesOf(const std::string& name) const {
    emulated::ResourceTable table;
    std::string error;
    // An EXPECT is used because an ASSERT cannot return from a function with a result. After a
    // failure the caller goes on with whatever the table holds, and the message names the program
    // and the error.
    EXPECT_TRUE(
        emulated::ReadPeResources(ReadHostFile(std::string(kBin) + "\\" + name), &table, &error))
        << name << ": " << error;
    return table;
  }

  // The program's language-neutral resource of type and number 1, or "none".
  std::string ResourceOf(const std::string& name, uint16_t type) const {
    const emulated::ResourceTable table = ResourcesOf(name);
    // The language is part of the key, so a resource with the same type and number in another
    // language is not found and counts as "none".
    const auto it = table.find(NumberedKey(type, 1, win::kLangNeutral));
    return it == table.end() ? "none" : it->second.bytes;
  }

  // The program has exactly its own resources and the icon pair made from an icon file, with
  // the first image as given.
  void ExpectProgramIcon(const std::string& name, emulated::ResourceTable own,
                         const std::string& iconFile, const std::string& image) {
    // The table is a copy of the caller's, and the index operator replaces a resource with the
    // same key or adds it. Everything else in the table has to be found unchanged in the program,
    // so a step that dropped or rewrote the old icon group would fail here.
    own[NumberedKey(win::kRtGroupIcon, 1, win::kLangNeutral)] = {GroupOf(iconFile), 0};
    own[NumberedKey(win::kRtIcon, 1, win::kLangNeutral)] = {image, 0};
    EXPECT_TRUE(own == ResourcesOf(name))
        << name << " holds other resources than its own and the new icon";
    // These two repeat part of the comparison above, but they print the bytes, where the
    // comparison of whole tables can only say that something differs.
    EXPECT_EQ(GroupOf(iconFile), ResourceOf(name, win::kRtGroupIcon)) << name;
    EXPECT_EQ(image, ResourceOf(name, win::kRtIcon)) << name;
  }

  // The stop question for tests in which the steps are to run to their end.
  static bool Never() { return false; }

  std::unique_ptr<CLoggedPlatform> platform;
};

// One text with a line per entry lets a failed comparison show the differing lines.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(ProgramIconsTest, DirectModeCopiesEachIconFileBesideThePrograms) {
  const std::string brand = IconFile(Images(5));
  const std::string tool = IconFile(Images(1));
  WriteHostFile("D:\\brand.ico", brand);
  WriteHostFile("D:\\tool.ico", tool);
  // The third pair lacks both its program and its icon file. It must neither leave anything in the
  // bin folder nor bring up a message, which the list of files and the last check show.
  WriteIconIni({"Prog.exe|brand.ico", "Tool.exe|tool.ico", "Gone.exe|gone.ico"}, 0);
  programicons::ApplyProgramIcons(Never);
  EXPECT_EQ("Prog.exe\nTool.exe\nbrand.ico\ntool.ico\n", BinFiles())
      << "a missing icon file leaves no copy";
  EXPECT_EQ(brand, ReadHostFile(std::string(kBin) + "\\brand.ico")) << "copied unchanged";
  EXPECT_EQ(tool, ReadHostFile(std::string(kBin) + "\\tool.ico"));
  // Straight from the icon file: the first image as stored, whatever the count.
  ExpectProgramIcon("Prog.exe", SampleResources(), brand, Images(5)[0]);
  // Tool.exe starts without resources, so the icon pair must be all it holds afterwards.
  ExpectProgramIcon("Tool.exe", {}, tool, Images(1)[0]);
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
}

TEST_F(ProgramIconsTest, AProgramWhoseIconFileIsMissingKeepsItsIcons) {
  WriteIconIni({"Prog.exe|gone.ico", "Tool.exe|gone.ico"}, 0);
  programicons::ApplyProgramIcons(Never);
  EXPECT_TRUE(SampleResources() == ResourcesOf("Prog.exe"));
  EXPECT_TRUE(ResourcesOf("Tool.exe").empty());
  WriteIconIni({"Prog.exe|gone.ico", "Tool.exe|gone.ico"}, 2);
  // The path comes back although no such file exists: the result names the last pair's icon file
  // and does not say that anything was applied.
  EXPECT_EQ("D:\\gone.ico", programicons::ApplyProgramIconsViaTemp(Never));
  EXPECT_TRUE(SampleResources() == ResourcesOf("Prog.exe"));
  EXPECT_TRUE(ResourcesOf("Tool.exe").empty());
  EXPECT_EQ("Prog.exe\nTool.exe\n", BinFiles());
}

TEST_F(ProgramIconsTest, ATemporaryIconKeepsTheFirstThreeImagesWithoutTheirImageSize) {
  struct Case {
    size_t images;
  };
  // The rounds go from many images to none while temp1.ico stays in place, so each round also
  // shows that a shorter icon fully replaces a longer one. Five and four images are cut to three,
  // and three is the largest count left whole.
  for (const Case c : {Case{5}, Case{4}, Case{3}, Case{2}, Case{1}, Case{0}}) {
    SCOPED_TRACE(std::to_string(c.images) + " images");
    // Prog.exe is written anew each round, because the round before has put its icon into it and
    // the comparison starts from the original resources.
    WriteHostFile(std::string(kBin) + "\\Prog.exe", ProgramWithResources());
    const std::vector<std::string> images = Images(c.images);
    WriteHostFile("D:\\brand.ico", IconFile(images));
    WriteIconIni({"Prog.exe|brand.ico"});
    EXPECT_EQ("D:\\brand.ico", programicons::ApplyProgramIconsViaTemp(Never));
    const std::string temp = TempIconOf(images);
    // The bytes are compared as a whole, for no images as well: a temporary icon is still written
    // then, with a header and nothing after it.
    EXPECT_EQ(temp, ReadHostFile(std::string(kBin) + "\\temp1.ico"));
    EXPECT_EQ("Prog.exe\nTool.exe\ntemp1.ico\n", BinFiles()) << "no copy of the icon file";
    // The program gets the temporary icon's first image, which has lost its biSizeImage; an
    // icon without images gives it nothing.
    if (images.empty()) {
      EXPECT_TRUE(SampleResources() == ResourcesOf("Prog.exe"));
    } else {
      std::string first = images[0];
      // Cleared here as in TempIconOf, since the program is given the image from the temporary
      // icon and not from D:\brand.ico, where the field is 100.
      test::Put32(first, 20, 0);
      ExpectProgramIcon("Prog.exe", SampleResources(), temp, first);
    }
  }
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
}

TEST_F(ProgramIconsTest, TheShortcutIconSourceIsTheLastPairsIconFileWhetherThereOrNot) {
  struct Case {
    const char* name;
    std::vector<std::string> pairs;
    std::string source;
    std::string binFiles;
  };
  WriteHostFile("D:\\brand.ico", IconFile(Images(2)));
  WriteHostFile("D:\\tool.ico", IconFile(Images(1)));
  // The number in a temporary name is that of the pair, not a count of icons written: a missing
  // first icon leaves temp2.ico alone. The source follows the last pair even if that pair does
  // nothing. A refused icon name makes it empty, although an earlier pair had a good one, while a
  // refused program name keeps the source but gets no temporary icon.
  const Case cases[] = {
      {"no pairs", {}, "", "Prog.exe\nTool.exe\n"},
      {"two pairs",
       {"Prog.exe|brand.ico", "Tool.exe|tool.ico"},
       "D:\\tool.ico",
       "Prog.exe\nTool.exe\ntemp1.ico\ntemp2.ico\n"},
      {"the last icon missing",
       {"Prog.exe|brand.ico", "Tool.exe|gone.ico"},
       "D:\\gone.ico",
       "Prog.exe\nTool.exe\ntemp1.ico\n"},
      {"a missing icon between",
       {"Prog.exe|gone.ico", "Tool.exe|tool.ico"},
       "D:\\tool.ico",
       "Prog.exe\nTool.exe\ntemp2.ico\n"},
      {"a program that is not there still gets its temporary icon",
       {"Gone.exe|brand.ico"},
       "D:\\brand.ico",
       "Prog.exe\nTool.exe\ntemp1.ico\n"},
      {"the last icon name refused",
       {"Prog.exe|brand.ico", "Tool.exe|..\\tool.ico"},
       "",
       "Prog.exe\nTool.exe\ntemp1.ico\n"},
      {"the last program name refused",
       {"Prog.exe|brand.ico", "..\\Tool.exe|tool.ico"},
       "D:\\tool.ico",
       "Prog.exe\nTool.exe\ntemp1.ico\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What the case before left would show up in this one's list. Removing a file that is not
    // there is no error, so both names can be tried each time. The programs keep their new icons,
    // as just the names are compared here.
    for (const char* temp : {"temp1.ico", "temp2.ico"})
      std::filesystem::remove(Host(std::string(kBin) + "\\" + temp));
    WriteIconIni(c.pairs);
    EXPECT_EQ(c.source, programicons::ApplyProgramIconsViaTemp(Never));
    EXPECT_EQ(c.binFiles, BinFiles());
  }
}

// Names from the medium that would reach outside installDir\bin or setupDir: the pair does
// nothing, in either mode, and nothing appears or changes where the name points.
TEST_F(ProgramIconsTest, NamesThatLeaveTheirFolderAreRefused) {
  struct Case {
    const char* file;
    const char* icon;
  };
  // The first seven cases vary the program name with a good icon name, the last four the icon name
  // with a good program name, so one bad half is enough to refuse the pair. The empty names belong
  // here because they would denote the folder itself.
  const Case cases[] = {
      {"..\\Prog.exe", "brand.ico"},
      {"..\\..\\Windows\\notepad.exe", "brand.ico"},
      {"C:\\Windows\\notepad.exe", "brand.ico"},
      {"\\Windows\\notepad.exe", "brand.ico"},
      {"sub\\..\\..\\Prog.exe", "brand.ico"},
      {"... \\Prog.exe", "brand.ico"},
      {"", "brand.ico"},
      {"Prog.exe", "..\\bin\\brand.ico"},
      {"Prog.exe", "..\\..\\brand.ico"},
      {"Prog.exe", "C:\\Windows\\brand.ico"},
      {"Prog.exe", ""},
  };
  const std::string brand = IconFile(Images(2));
  WriteHostFile("D:\\brand.ico", brand);
  // These files lie where some of the names lead. With something there to be read or overwritten,
  // a refused name can be told from one that simply found no file: from the bin folder,
  // "..\Prog.exe" is the "MZ outside" file in the install folder.
  WriteHostFile("C:\\Windows\\brand.ico", brand);
  WriteHostFile("C:\\Program Files\\brand.ico", brand);
  WriteHostFile(std::string(kInstallDir) + "\\Prog.exe", "MZ outside");
  const std::string notepad = ReadHostFile("C:\\Windows\\notepad.exe");
  for (const Case& c : cases) {
    for (int update : {0, 2}) {
      SCOPED_TRACE(std::string(c.file) + " | " + c.icon + " with Update " + std::to_string(update));
      WriteIconIni({std::string(c.file) + "|" + c.icon}, update);
      if (update == 0) {
        programicons::ApplyProgramIcons(Never);
      } else {
        programicons::ApplyProgramIconsViaTemp(Never);
      }
      // The list holds in both modes: no copy of the icon file, no temporary icon, and no file
      // made for the bad name.
      EXPECT_EQ("Prog.exe\nTool.exe\n", BinFiles());
      EXPECT_EQ("MZ outside", ReadHostFile(std::string(kInstallDir) + "\\Prog.exe"));
      EXPECT_EQ(notepad, ReadHostFile("C:\\Windows\\notepad.exe"));
      EXPECT_FALSE(HostExists(std::string(kInstallDir) + "\\brand.ico"));
      EXPECT_FALSE(HostExists("C:\\Program Files\\Prog\\temp1.ico"));
    }
  }
}

TEST_F(ProgramIconsTest, AnUnreadableIconFileIsToldAndTheNextPairStillRuns) {
  WriteHostFile("D:\\bad.ico", test::IconHeader(0, 2, 1) + std::string(40, 'x'));
  WriteHostFile("D:\\tool.ico", IconFile(Images(1)));
  WriteIconIni({"Prog.exe|bad.ico", "Tool.exe|tool.ico"});
  // The answer is given in advance, because the message box comes up inside the call that follows.
  user.Answer(win::kIdOk);
  EXPECT_EQ("D:\\tool.ico", programicons::ApplyProgramIconsViaTemp(Never));
  ASSERT_EQ(1u, Desktop().MessageBoxes().size());
  EXPECT_EQ(kReadHeaderFailed, Desktop().MessageBoxes()[0].text);
  EXPECT_EQ("D:\\bad.ico", Desktop().MessageBoxes()[0].caption);
  // The unreadable icon leaves no temp1.ico, and the second pair keeps its own number.
  EXPECT_EQ("Prog.exe\nTool.exe\ntemp2.ico\n", BinFiles());
}

TEST_F(ProgramIconsTest, AStopRequestEndsTheStepsBetweenPairs) {
  WriteHostFile("D:\\brand.ico", IconFile(Images(1)));
  WriteIconIni({"Prog.exe|brand.ico", "Tool.exe|brand.ico"}, 0);
  int asked = 0;
  // Stopping once the first pair is done.
  auto stopAfterOne = [&] { return ++asked > 1; };
  programicons::ApplyProgramIcons(stopAfterOne);
  EXPECT_EQ("Prog.exe\nTool.exe\nbrand.ico\n", BinFiles());
  // Without the reset the count would already be above 1 and the next run would stop before its
  // first pair.
  asked = 0;
  EXPECT_EQ("D:\\brand.ico", programicons::ApplyProgramIconsViaTemp(stopAfterOne));
  EXPECT_EQ("Prog.exe\nTool.exe\nbrand.ico\ntemp1.ico\n", BinFiles());
}

TEST_F(ProgramIconsTest, TheDesktopLinkIsPointedAtTheIconInTheOrderOfTheLinkCalls) {
  const std::string link = MakeDesktopLink();
  Os().ShellLinks().Initialize();
  // The old text shows that the step sets the target itself and does not leave what the caller had
  // in it.
  std::string target = "old";
  EXPECT_EQ(win::kSOk, programicons::SetShortcutIcon(link, "D:\\brand.ico", &target));
  Os().ShellLinks().Uninitialize();
  EXPECT_EQ(std::string(kBin) + "\\Prog.exe", target);
  // The target, working folder and description come through the load and save unchanged; the icon
  // is the one field that differs from MakeDesktopLink, with index 0.
  EXPECT_EQ("target=" + std::string(kBin) + "\\Prog.exe workdir=" + kBin +
                " description=Prog programmer icon=D:\\brand.ico,0",
            LinkFields(link));
  // The link is loaded and resolved before anything is read or set, and saved last. The interfaces
  // are released in the reverse order of their queries, with the object itself at the end. The log
  // needs no clearing first, since SetUp makes a new platform for each test.
  EXPECT_EQ(Lines({"CoCreateInstance", "QueryInterface IShellLinkA", "QueryInterface IPersistFile",
                   "MultiByteToWideChar 260", "Load 0", "Resolve 4", "GetPath 260 4",
                   "GetDescription 260", "SetIconLocation D:\\brand.ico,0", "Save once",
                   "Release IPersistFile", "Release IShellLinkA", "Release object"}),
            Lines(platform->log.calls));
}

TEST_F(ProgramIconsTest, EachFailingLinkCallEndsTheStepWithItsResultAndLeavesTheLink) {
  struct Case {
    const char* failAt;
    std::vector<std::string> calls;  // before the releases
  };
  const std::vector<std::string> prefix = {"CoCreateInstance", "QueryInterface IShellLinkA",
                                           "QueryInterface IPersistFile",
                                           "MultiByteToWideChar 260"};
  // Puts the calls up to the failing one behind the four that come first in each case. The
  // releases are left out and added in the loop, because they are the same wherever the step ends.
  auto upTo = [&](std::vector<std::string> more) {
    std::vector<std::string> calls = prefix;
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  };
  // failAt repeats the full line the wrapper logs, except for "Save", which is checked by that
  // bare name.
  const Case cases[] = {
      {"Load 0", upTo({"Load 0"})},
      {"Resolve 4", upTo({"Load 0", "Resolve 4"})},
      {"GetPath 260 4", upTo({"Load 0", "Resolve 4", "GetPath 260 4"})},
      {"GetDescription 260", upTo({"Load 0", "Resolve 4", "GetPath 260 4", "GetDescription 260"})},
      {"Save", upTo({"Load 0", "Resolve 4", "GetPath 260 4", "GetDescription 260",
                     "SetIconLocation D:\\brand.ico,0", "Save"})},
  };
  // One link serves all rounds. That works because each failure has to leave it unchanged, and the
  // comparison of its bytes in each round checks just that.
  const std::string link = MakeDesktopLink();
  const std::string before = ReadHostFile(link);
  Os().ShellLinks().Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    platform->log.calls.clear();
    platform->log.failAt = c.failAt;
    std::string target = "old";
    EXPECT_EQ(win::kEFail, programicons::SetShortcutIcon(link, "D:\\brand.ico", &target));
    std::vector<std::string> expected = c.calls;
    for (const char* release : {"Release IPersistFile", "Release IShellLinkA", "Release object"})
      expected.push_back(release);
    EXPECT_EQ(Lines(expected), Lines(platform->log.calls));
    EXPECT_EQ(before, ReadHostFile(link)) << "the link is as it was";
    // The target is handed out only once the description is read too.
    const bool pathRead = std::string(c.failAt) == "Save";
    EXPECT_EQ(pathRead ? std::string(kBin) + "\\Prog.exe" : "", target);
  }
  Os().ShellLinks().Uninitialize();
}

TEST_F(ProgramIconsTest, WithoutALinkObjectOrItsInterfacesNothingChanges) {
  struct Case {
    FaultKind fault;
    HResult result;
    std::vector<std::string> calls;
  };
  // Only what was obtained is released: nothing if the object could not be made, the object alone
  // without the first interface, and both the first interface and the object without the second.
  // The failed call itself is in the log, as the wrappers write their lines first.
  const Case cases[] = {
      {FaultKind::ShellLinkCreate, win::kRegdbEClassNotReg, {"CoCreateInstance"}},
      {FaultKind::ShellLinkInterface,
       win::kENoInterface,
       {"CoCreateInstance", "QueryInterface IShellLinkA", "Release object"}},
      {FaultKind::PersistFileInterface,
       win::kENoInterface,
       {"CoCreateInstance", "QueryInterface IShellLinkA", "QueryInterface IPersistFile",
        "Release IShellLinkA", "Release object"}},
  };
  const std::string link = MakeDesktopLink();
  const std::string before = ReadHostFile(link);
  Os().ShellLinks().Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    platform->log.calls.clear();
    platform->FailCall(c.fault, 1);
    std::string target = "old";
    EXPECT_EQ(c.result, programicons::SetShortcutIcon(link, "D:\\brand.ico", &target));
    EXPECT_EQ(Lines(c.calls), Lines(platform->log.calls));
    EXPECT_EQ("", target);
    EXPECT_EQ(before, ReadHostFile(link));
  }
  Os().ShellLinks().Uninitialize();
}

TEST_F(ProgramIconsTest, AMissingOrOverlongShortcutPathChangesNoLink) {
  struct Case {
    const char* name;
    std::string path;
  };
  // The overlong path has 3 + 300 + 4 = 307 characters, well over the 260 units the step converts
  // into.
  const Case cases[] = {
      {"no desktop link was made", ""},
      {"the link is not there", "C:\\nowhere\\Prog.lnk"},
      {"the path does not fit 260 units", "C:\\" + std::string(300, 'a') + ".lnk"},
  };
  const std::string link = MakeDesktopLink();
  const std::string before = ReadHostFile(link);
  Os().ShellLinks().Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = "old";
    // The three cases may fail with different codes, so failure as such is checked, together with
    // the emptied target.
    EXPECT_TRUE(Failed(programicons::SetShortcutIcon(c.path, "D:\\brand.ico", &target)));
    EXPECT_EQ("", target);
  }
  Os().ShellLinks().Uninitialize();
  EXPECT_EQ(before, ReadHostFile(link));
  EXPECT_EQ("target=" + std::string(kBin) + "\\Prog.exe workdir=" + kBin +
                " description=Prog programmer icon=" + kBin + "\\temp1.ico,0",
            LinkFields(link));
}

TEST_F(ProgramIconsTest, OnlyTheFirstTwoTemporaryIconsAreDeleted) {
  // Four files, so that deleting by a pattern or up to the last number would be noticed. Their
  // content is of no matter, as the names alone are compared.
  for (const char* temp : {"temp1.ico", "temp2.ico", "temp3.ico", "temp4.ico"})
    WriteHostFile(std::string(kBin) + "\\" + temp, "icon");
  programicons::DeleteTempIcons();
  EXPECT_EQ("Prog.exe\nTool.exe\ntemp3.ico\ntemp4.ico\n", BinFiles());
  // Nothing to delete is no failure.
  programicons::DeleteTempIcons();
  EXPECT_EQ("Prog.exe\nTool.exe\ntemp3.ico\ntemp4.ico\n", BinFiles());
}

}  // namespace
}  // namespace setup::testing
