// The keys of Setup.ini and every place that reads them, with the capacity of each read.
// This table is the only definition of the file: the setup reads through it, and the medium
// builder checks media and writes the reference documentation from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace setup {

enum class IniType { Text, Number, Flag };

struct IniKey {
  const char* section;
  const char* name;  // for a numbered family, the prefix ("File" for File1, File2, ...)
  bool numbered;
  IniType type;
  const char* defaultText;  // as documented; a read place may use its own (see IniRead)
  const char* meaning;
};

// One place in the setup that reads a text key, with its buffer capacity (at most
// capacity - 1 characters arrive) and the default it passes.
struct IniRead {
  const IniKey& key;
  size_t capacity;
  const char* defaultText;
  const char* where;
};

namespace ini {
extern const IniKey OemType, OemUpdate;
extern const IniKey ExecFile, ExecFile2, ClientFile, PeDir;
extern const IniKey SoftwareVersion;
extern const IniKey RegCompany, RegProductName, RegType;
extern const IniKey ProgrammerType;
extern const IniKey DelFileNumber, DelFileFile;
extern const IniKey LanguageNumber, LanguageDescrip, LanguageFile, LanguageDestFile,
    LanguageInitDir, LanguageDlgDll, LanguageMultipro;
extern const IniKey Disk1Number, Disk1File, Disk1Dir;
extern const IniKey DirDest;
extern const IniKey ShortcutDescript1, ShortcutDescript2, ShortcutMenuFolder, ShortcutIco;
extern const IniKey Shortcut2Create, Shortcut2Descript1, Shortcut2Descript2;
extern const IniKey IconNumber, IconObjectFile, IconObjectIcon;
extern const IniKey SystemFileNumber, SystemFileFile1, SystemFileFile2, SystemFileFile3;

// Reading places of text keys.
extern const IniRead ExecFileLaunch, ExecFileShortcut, ExecFileRegistration;
extern const IniRead ExecFile2Shortcut, ClientFileRegistration;
extern const IniRead PeDirUninstallEntry, PeDirDriver, PeDirUninstallShortcut;
extern const IniRead SoftwareVersionTitle;
extern const IniRead RegCompanyStartup;
extern const IniRead RegProductNameUninstall, RegProductNameRegistration;
extern const IniRead DelFileFileDelete;
extern const IniRead LanguageNumberListFile, LanguageDescripDialog, LanguageDescripListFile,
    LanguageFileCopy, LanguageFileListFile, LanguageDestFileCopy, LanguageInitDirListFile,
    LanguageDlgDllListFile, LanguageMultiproListFile;
extern const IniRead Disk1FileVolume, Disk1DirTarget;
extern const IniRead DirDestPage;
extern const IniRead ShortcutDescript1Shortcut, ShortcutDescript1Uninstall,
    ShortcutDescript2Shortcut, ShortcutDescript2Summary, ShortcutMenuFolderShortcut,
    ShortcutMenuFolderSummary, ShortcutIcoShortcut;
extern const IniRead Shortcut2Descript1Shortcut, Shortcut2Descript2Shortcut;
extern const IniRead IconObjectFileReplace, IconObjectIconReplace;
extern const IniRead SystemFileFile1Driver, SystemFileFile2Driver, SystemFileFile3Driver;
}  // namespace ini

// Every key and every text reading place, in the order of the file's reference.
const std::vector<const IniKey*>& AllIniKeys();
const std::vector<const IniRead*>& AllIniReads();

// The key name of member n of a numbered family ("File" and 3 give "File3"); the plain name
// for other keys.
std::string IniKeyName(const IniKey& key, int n = 0);

// Reads from State().iniPath at the place's capacity.
std::string ReadIni(const IniRead& read, int n = 0);
// Reads a number or flag from State().iniPath; the default is 0 for every key of the file.
// The profile call's result is taken as a signed number, so "-5" reads as -5.
int32_t ReadIniNumber(const IniKey& key, int n = 0);

// Reads the count of a numbered family: a negative value counts 0.
int32_t ReadIniCount(const IniKey& countKey);

// Whether the file holds member n of a family (a key with an empty value is held).
bool IniKeyHeld(const IniKey& key, int n);

// A loop over a count of members stops once this many members in a row have none of their
// keys in the file: past its last key a count of two thousand million would otherwise cost
// that many reads that all give defaults. Members inside such a gap still count as the
// file says, as missing ones.
constexpr int32_t kMaxAbsentMembers = 32;

// The last member a loop over count visits: count, or the member that ends the first run of
// kMaxAbsentMembers members without any of the family's keys.
int32_t IniMembersToVisit(int32_t count, std::initializer_list<const IniKey*> family);

}  // namespace setup
