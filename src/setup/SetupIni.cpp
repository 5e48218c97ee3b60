/*
 * Turns entries of a constant key table into profile reads of the file at State().iniPath, so that
 * path has to be set before the first read. Text goes through an IniRead, which refers to its
 * IniKey and adds one reading place's capacity and default; numbers go from the IniKey straight to
 * ReadIniNumber. For a numbered family, ReadIniCount gives the count, IniMembersToVisit turns it
 * into a loop bound, and IniKeyName joins each member number to the prefix. The two listing
 * functions hand out pointers to the same table objects.
 */
#include "setup/SetupIni.h"

#include "platform/Platform.h"
#include "setup/SetupState.h"

namespace setup {
namespace ini {

using enum IniType;

// clang-format off
const IniKey OemType{"OEM", "Type", false, Flag, "0",
    "Non-zero: branded edition; the licence page is left out of the wizard."};
// A Number rather than a Flag, because the meaning tells three cases apart: 0, exactly 1, and the
// rest. With 2, for example, icons go through temporary files as with 1, but the steps reserved
// for 1 do not apply.
const IniKey OemUpdate{"OEM", "Update", false, Number, "0",
    "How program icons are replaced: 0 writes the [Icon] icon files straight into the [Icon] "
    "executables and the shortcuts use [Shortcut] Ico; any other value goes through temporary "
    "icon files and the shortcuts use temp1.ico; exactly 1 also sets the desktop shortcut's icon "
    "and deletes the temporary icon files."};

const IniKey ExecFile{"Exec", "ExecFile", false, Text, "",
    "The main program, relative to the installation folder: launched after Finish, target of "
    "the main shortcuts, registered as the product's program."};
const IniKey ExecFile2{"Exec", "ExecFile2", false, Text, "",
    "A second program, relative to the installation folder; target of the second shortcut."};
const IniKey ClientFile{"Exec", "ClientFile", false, Text, "",
    "A further program, relative to the installation folder, registered beside ExecFile."};
// The default here is the documented one; a read uses the default of its own IniRead instead, and
// those for this key are not all "bin".
const IniKey PeDir{"Exec", "PeDir", false, Text, "bin",
    "Folder of the installed executables, relative to the installation folder: holds "
    "uninstall.exe, the product icon and the driver files."};

const IniKey SoftwareVersion{"Software", "Version", false, Text, "",
    "Title of the wizard window."};

// The default word is also the initial SetupState::company, the default of RegCompanyStartup and
// the literal PageHeader::BitmapFor compares with, so these places have to change together.
const IniKey RegCompany{"RegIni", "Company", false, Text, "tarnel",
    "Company word, stored in lower case: selects the header picture and names the per-user "
    "registry key of the product."};
const IniKey RegProductName{"RegIni", "ProductName", false, Text, "",
    "Name of the product's uninstall entry and of its per-user registry entries."};
// Three sections have a key called Type ([OEM], [RegIni] and [Programmer]), so a key is identified
// by section and name together, never by name alone.
const IniKey RegType{"RegIni", "Type", false, Number, "0",
    "Number in the name of the per-user counter value \"USB<n> Count\"."};

// The clauses overlap, so a model has to be followed through all of them. On the NT family 3, for
// example, ends with the launch page, installs the driver package, may launch the program, writes
// Init_LAN.ini and copies the Multipro keys.
const IniKey ProgrammerType{"Programmer", "Type", false, Number, "0",
    "Programmer model. On the NT family 0 installs the legacy kernel-driver service and ends "
    "with the restart page; other values end with the launch page and install the driver "
    "package unless 4. 1, 2 and 3 may launch the program after Finish; 2, 3 and 4 write "
    "Init_LAN.ini instead of copying a language library; 3 also copies the Multipro keys; "
    "4 writes no uninstall entry and no registration."};

// Members are numbered from 1, as in IniMembersToVisit: Number=2 covers File1 and File2, and a
// File0 would not be visited.
const IniKey DelFileNumber{"DelFile", "Number", false, Number, "0", "Count of File<n> keys."};
const IniKey DelFileFile{"DelFile", "File", true, Text, "",
    "A file, relative to the installation folder, deleted after Finish."};

const IniKey LanguageNumber{"Language", "Number", false, Number, "0",
    "Count of languages offered (copied as text into Init_LAN.ini)."};
const IniKey LanguageDescrip{"Language", "Descrip", true, Text, "",
    "Name of language n as shown in the language dialog."};
const IniKey LanguageFile{"Language", "File", true, Text, "",
    "Base name, without .dll, of the language library of language n in <installation>\\bin; "
    "Default (any case) means the built-in language."};
// Not numbered, unlike File and Descrip: there is a single library to replace, whichever language
// is chosen.
const IniKey LanguageDestFile{"Language", "DestFile", false, Text, "",
    "Base name, without .dll, of the library in <installation>\\bin that the chosen language "
    "library replaces."};
const IniKey LanguageInitDir{"Language", "InitDir", false, Text, "",
    "Folder, relative to the installation folder, that receives Init_LAN.ini."};
const IniKey LanguageDlgDll{"Language", "DlgDll", true, Text, "",
    "Copied into Init_LAN.ini for language n."};
const IniKey LanguageMultipro{"Language", "Multipro", true, Text, "",
    "Copied into Init_LAN.ini for language n when [Programmer] Type is 3."};

// The 1 belongs to the section name and does not select a volume. The member number goes on the
// key, so volume 2 is described by File2 and Dir2 in this same section.
const IniKey Disk1Number{"Disk1", "Number", false, Number, "0", "Count of payload volumes."};
const IniKey Disk1File{"Disk1", "File", true, Text, "",
    "Base name of payload volume n beside Setup.ini; the volume is that name plus .zip."};
const IniKey Disk1Dir{"Disk1", "Dir", true, Text, "",
    "Folder, relative to the installation folder, into which the pack of volume n is expanded."};

const IniKey DirDest{"Dir", "Dest", false, Text, "",
    "Destination folder proposed on the destination page."};

// The trailing digit is a fixed part of the name. With numbered set to true, a read that leaves n
// at 0 would ask for "Descript10".
const IniKey ShortcutDescript1{"Shortcut", "Descript1", false, Text, "",
    "Description of the main shortcuts; also the display name of the uninstall entry."};
const IniKey ShortcutDescript2{"Shortcut", "Descript2", false, Text, "",
    "File name, without .lnk, of the main shortcuts; the start-menu folder when MenuFolder is "
    "empty; shown on the ready page."};
const IniKey ShortcutMenuFolder{"Shortcut", "MenuFolder", false, Text, "",
    "Folder in the start menu's Programs folder for the main and uninstall shortcuts."};
const IniKey ShortcutIco{"Shortcut", "Ico", false, Text, "",
    "Icon file, in <installation>\\bin, of the shortcuts when [OEM] Update is 0."};

const IniKey Shortcut2Create{"Shortcut2", "Create", false, Flag, "0",
    "Non-zero: create the second (desktop) shortcut."};
const IniKey Shortcut2Descript1{"Shortcut2", "Descript1", false, Text, "",
    "Description of the second shortcut."};
const IniKey Shortcut2Descript2{"Shortcut2", "Descript2", false, Text, "",
    "File name, without .lnk, of the second shortcut."};

// ObjectFile<n> and ObjectIcon<n> belong together as one replacement, so both keys make up the
// family of this count.
const IniKey IconNumber{"Icon", "Number", false, Number, "0", "Count of icon replacements."};
const IniKey IconObjectFile{"Icon", "ObjectFile", true, Text, "",
    "Executable, in <installation>\\bin, whose icon is replaced."};
const IniKey IconObjectIcon{"Icon", "ObjectIcon", true, Text, "",
    "Icon file, beside Setup.ini, that supplies the new icon."};

// A selector rather than a plain count: by its meaning 1, 2 and 4 all install File1 and File2
// without File3, and only 3 adds File3. The three file keys therefore have fixed names and are not
// a numbered family.
const IniKey SystemFileNumber{"SystemFile", "Number", false, Number, "0",
    "0: no driver files; non-zero: File1 and File2 are installed; 3: File3 as well."};
const IniKey SystemFileFile1{"SystemFile", "File1", false, Text, "",
    "Driver information (INF) file of the driver package."};
const IniKey SystemFileFile2{"SystemFile", "File2", false, Text, "",
    "Kernel driver file (.sys); the 64-bit and catalogue names are derived from it."};
const IniKey SystemFileFile3{"SystemFile", "File3", false, Text, "",
    "Library file copied into the system folder."};

// Capacity belongs to the reading place, so one value can arrive at different lengths. An ExecFile
// path of 45 characters fits the 49 available here but is cut to 39 for the shortcuts and the
// registration. A path that must agree everywhere has to stay within the smallest limit.
const IniRead ExecFileLaunch{ExecFile, 50, "", "program launch after Finish"};
const IniRead ExecFileShortcut{ExecFile, 40, "", "main shortcuts"};
const IniRead ExecFileRegistration{ExecFile, 40, "", "product registration"};
const IniRead ExecFile2Shortcut{ExecFile2, 40, "", "second shortcut"};
const IniRead ClientFileRegistration{ClientFile, 40, "", "product registration"};
const IniRead PeDirUninstallEntry{PeDir, 20, "bin", "uninstall entry"};
const IniRead PeDirDriver{PeDir, 20, "bin", "driver installation"};
// Passes an empty default where the other two PeDir reads pass "bin": without the key this place
// gets an empty text and they get the folder name.
const IniRead PeDirUninstallShortcut{PeDir, 20, "", "uninstall shortcut"};
const IniRead SoftwareVersionTitle{SoftwareVersion, 100, "", "wizard title"};
const IniRead RegCompanyStartup{RegCompany, 20, "tarnel", "start-up"};
const IniRead RegProductNameUninstall{RegProductName, 40, "", "uninstall entry"};
// Half the capacity of the uninstall entry's read: a product name of 25 characters is whole there
// and cut to its first 19 here.
const IniRead RegProductNameRegistration{RegProductName, 20, "", "product registration"};
// The limit covers the whole relative path, folder included. The 20 characters of
// bin\setup_helper.tmp would arrive as bin\setup_helper.tm, which names a different file.
const IniRead DelFileFileDelete{DelFileFile, 20, "", "deletion after Finish"};
// A Number key read as text: the value is not converted to an integer, and a missing key gives an
// empty text instead of the documented 0.
const IniRead LanguageNumberListFile{LanguageNumber, 40, "", "language list file"};
const IniRead LanguageDescripDialog{LanguageDescrip, 40, "", "language dialog"};
const IniRead LanguageDescripListFile{LanguageDescrip, 40, "", "language list file"};
const IniRead LanguageFileCopy{LanguageFile, 40, "", "language library copy"};
// Takes at most 19 characters of the same key that the library copy reads with up to 39.
const IniRead LanguageFileListFile{LanguageFile, 20, "", "language list file"};
const IniRead LanguageDestFileCopy{LanguageDestFile, 20, "", "language library copy"};
const IniRead LanguageInitDirListFile{LanguageInitDir, 40, "", "language list file"};
const IniRead LanguageDlgDllListFile{LanguageDlgDll, 20, "", "language list file"};
const IniRead LanguageMultiproListFile{LanguageMultipro, 20, "", "language list file"};
// The 19 characters are for the base name alone, since .zip is not part of the value.
const IniRead Disk1FileVolume{Disk1File, 20, "", "payload volumes"};
const IniRead Disk1DirTarget{Disk1Dir, 20, "", "destination page"};
const IniRead DirDestPage{DirDest, 100, "", "destination page"};
const IniRead ShortcutDescript1Shortcut{ShortcutDescript1, 180, "", "main shortcuts"};
const IniRead ShortcutDescript1Uninstall{ShortcutDescript1, 180, "", "uninstall entry"};
const IniRead ShortcutDescript2Shortcut{ShortcutDescript2, 180, "", "main shortcuts"};
// Shorter than the shortcut's own read: a name of 60 characters is cut to 39 in the summary, while
// the shortcut read returns it in full.
const IniRead ShortcutDescript2Summary{ShortcutDescript2, 40, "", "ready page summary"};
const IniRead ShortcutMenuFolderShortcut{ShortcutMenuFolder, 180, "", "shortcuts"};
const IniRead ShortcutMenuFolderSummary{ShortcutMenuFolder, 40, "", "ready page summary"};
const IniRead ShortcutIcoShortcut{ShortcutIco, 99, "", "shortcut icon"};
const IniRead Shortcut2Descript1Shortcut{Shortcut2Descript1, 180, "", "second shortcut"};
const IniRead Shortcut2Descript2Shortcut{Shortcut2Descript2, 180, "", "second shortcut"};
const IniRead IconObjectFileReplace{IconObjectFile, 40, "", "icon replacement"};
const IniRead IconObjectIconReplace{IconObjectIcon, 40, "", "icon replacement"};
const IniRead SystemFileFile1Driver{SystemFileFile1, 20, "", "driver installation"};
const IniRead SystemFileFile2Driver{SystemFileFile2, 20, "", "driver installation"};
const IniRead SystemFileFile3Driver{SystemFileFile3, 20, "", "driver installation"};
// clang-format on

}  // namespace ini

// The list is kept by hand in the order of the definitions. A new key needs an entry here as well:
// without one, reads through it still work, but code that walks the table does not see it.
const std::vector<const IniKey*>& AllIniKeys() {
  using namespace ini;
  // Built once, on the first call. The pointers stay valid for the life of the process because the
  // keys are namespace-scope constants.
  static const std::vector<const IniKey*> keys = {&OemType,
                                                  &OemUpdate,
                                                  &ExecFile,
                                                  &ExecFile2,
                                                  &ClientFile,
                                                  &PeDir,
                                                  &SoftwareVersion,
                                                  &RegCompany,
                                                  &RegProductName,
                                                  &RegType,
                                                  &ProgrammerType,
                                                  &DelFileNumber,
                                                  &DelFileFile,
                                                  &LanguageNumber,
                                                  &LanguageDescrip,
                                                  &LanguageFile,
                                                  &LanguageDestFile,
                                                  &LanguageInitDir,
                                                  &LanguageDlgDll,
                                                  &LanguageMultipro,
                                                  &Disk1Number,
                                                  &Disk1File,
                                                  &Disk1Dir,
                                                  &DirDest,
                                                  &ShortcutDescript1,
                                                  &ShortcutDescript2,
                                                  &ShortcutMenuFolder,
                                                  &ShortcutIco,
                                                  &Shortcut2Create,
                                                  &Shortcut2Descript1,
                                                  &Shortcut2Descript2,
                                                  &IconNumber,
                                                  &IconObjectFile,
                                                  &IconObjectIcon,
                                                  &SystemFileNumber,
                                                  &SystemFileFile1,
                                                  &SystemFileFile2,
                                                  &SystemFileFile3};
  return keys;
}

// Holds text reads, so a number or flag key shows up only where some place reads it as text, as
// LanguageNumberListFile does. Like the key list, it is kept by hand and needs an entry for each
// new IniRead.
const std::vector<const IniRead*>& AllIniReads() {
  using namespace ini;
  static const std::vector<const IniRead*> reads = {&ExecFileLaunch,
                                                    &ExecFileShortcut,
                                                    &ExecFileRegistration,
                                                    &ExecFile2Shortcut,
                                                    &ClientFileRegistration,
                                                    &PeDirUninstallEntry,
                                                    &PeDirDriver,
                                                    &PeDirUninstallShortcut,
                                                    &SoftwareVersionTitle,
                                                    &RegCompanyStartup,
                                                    &RegProductNameUninstall,
                                                    &RegProductNameRegistration,
                                                    &DelFileFileDelete,
                                                    &LanguageNumberListFile,
                                                    &LanguageDescripDialog,
                                                    &LanguageDescripListFile,
                                                    &LanguageFileCopy,
                                                    &LanguageFileListFile,
                                                    &LanguageDestFileCopy,
                                                    &LanguageInitDirListFile,
                                                    &LanguageDlgDllListFile,
                                                    &LanguageMultiproListFile,
                                                    &Disk1FileVolume,
                                                    &Disk1DirTarget,
                                                    &DirDestPage,
                                                    &ShortcutDescript1Shortcut,
                                                    &ShortcutDescript1Uninstall,
                                                    &ShortcutDescript2Shortcut,
                                                    &ShortcutDescript2Summary,
                                                    &ShortcutMenuFolderShortcut,
                                                    &ShortcutMenuFolderSummary,
                                                    &ShortcutIcoShortcut,
                                                    &Shortcut2Descript1Shortcut,
                                                    &Shortcut2Descript2Shortcut,
                                                    &IconObjectFileReplace,
                                                    &IconObjectIconReplace,
                                                    &SystemFileFile1Driver,
                                                    &SystemFileFile2Driver,
                                                    &SystemFileFile3Driver};
  return reads;
}

// For a plain key n is ignored, which is why readers can leave it at 0. For a numbered family the
// caller must pass the member, since 0 would give a name such as "File0". The number is added
// without padding: 12 gives "File12".
std::string IniKeyName(const IniKey& key, int n) {
  return key.numbered ? std::string(key.name) + std::to_string(n) : std::string(key.name);
}

// The default comes from the IniRead and not from the key's defaultText. The value is limited to
// capacity - 1 characters, and nothing in the result shows whether it was cut.
std::string ReadIni(const IniRead& read, int n) {
  return Os().Profile().ReadString(read.key.section, IniKeyName(read.key, n), read.defaultText,
                                   read.capacity, State().iniPath);
}

// Ignores the key's defaultText and passes 0, so a number key documented with another default
// would need a change here. As an example of the conversion, "-5" comes back from the profile as
// 4294967291 and the cast makes it -5.
int32_t ReadIniNumber(const IniKey& key, int n) {
  // The system's unsigned result holds the value modulo 2^32; as a signed number it is the
  // value written for everything from -2^31 to 2^31 - 1.
  return static_cast<int32_t>(
      Os().Profile().ReadInt(key.section, IniKeyName(key, n), 0, State().iniPath));
}

// The clamp also catches large values that wrap: 3000000000 becomes -1294967296 as a signed number
// and therefore counts 0.
int32_t ReadIniCount(const IniKey& countKey) {
  const int32_t count = ReadIniNumber(countKey);
  return count < 0 ? 0 : count;
}

// Reads the key twice with different defaults and compares. A missing key gives "" and then "-",
// which differ; File3=abc gives "a" both times, and an empty value gives "" both times. Even a
// stored "-" is recognised, because both reads return it.
bool IniKeyHeld(const IniKey& key, int n) {
  // A held key gives its value whatever the default; a missing one gives each default.
  IProfile& profile = Os().Profile();
  const std::string name = IniKeyName(key, n);
  // Capacity 2 leaves room for one character, enough to tell the two defaults apart. With capacity
  // 1 both reads would be empty and every key would seem to be held.
  return profile.ReadString(key.section, name, "", 2, State().iniPath) ==
         profile.ReadString(key.section, name, "-", 2, State().iniPath);
}

// Walks the members from 1 and returns the number at which it stops, so a caller loops from 1 up
// to and including the result. With count 100 and only members 1 to 5 in the file, the absent run
// starts at 6 and reaches 32 at member 37, so the result is 37; with count 10 it is 10.
int32_t IniMembersToVisit(int32_t count, std::initializer_list<const IniKey*> family) {
  // The loop starts at 1 and so could never meet a count of 0 or less; without this line it would
  // end only after a run of absent members and return a positive number.
  if (count <= 0) return 0;
  int32_t absentInARow = 0;
  // Ends at count itself, so the member number never passes the largest int.
  for (int32_t n = 1;; ++n) {
    bool held = false;
    // One key of the family is enough to hold the member, and the || skips the remaining keys once
    // one is found. Each key tested costs two profile reads.
    for (const IniKey* key : family) held = held || IniKeyHeld(*key, n);
    // Any held member restarts the run. If 1 is held and 2 to 32 are absent, that is 31 in a row,
    // and a held 33 lets the loop go on; if 33 is absent too, the loop ends there.
    absentInARow = held ? 0 : absentInARow + 1;
    if (absentInARow == kMaxAbsentMembers || n == count) return n;
  }
}

}  // namespace setup
