// The Windows build checks our own numbers against the real header, so that the portable
// code can never drift from the system.
#include "platform/WinConstants.h"
#include "platform/win32/WinApi.h"
// windows.h first: the shell link flags need its types.
#include <shlobj.h>
// After windows.h, which it needs.
#include <setupapi.h>

namespace setup::win {

// Stops the build when the two values differ. The # operator takes its argument unexpanded, so the
// message shows the names, such as ERROR_DISK_FULL, and not their numbers.
#define SETUP_CHECK(ours, theirs) static_assert((ours) == (theirs), #ours " differs from " #theirs)

SETUP_CHECK(kErrorSuccess, ERROR_SUCCESS);
SETUP_CHECK(kErrorInvalidFunction, ERROR_INVALID_FUNCTION);
SETUP_CHECK(kErrorFileNotFound, ERROR_FILE_NOT_FOUND);
SETUP_CHECK(kErrorPathNotFound, ERROR_PATH_NOT_FOUND);
SETUP_CHECK(kErrorTooManyOpenFiles, ERROR_TOO_MANY_OPEN_FILES);
SETUP_CHECK(kErrorAccessDenied, ERROR_ACCESS_DENIED);
SETUP_CHECK(kErrorInvalidHandle, ERROR_INVALID_HANDLE);
SETUP_CHECK(kErrorNotEnoughMemory, ERROR_NOT_ENOUGH_MEMORY);
SETUP_CHECK(kErrorInvalidData, ERROR_INVALID_DATA);
SETUP_CHECK(kErrorNotSameDevice, ERROR_NOT_SAME_DEVICE);
SETUP_CHECK(kErrorNotReady, ERROR_NOT_READY);
SETUP_CHECK(kErrorWriteFault, ERROR_WRITE_FAULT);
SETUP_CHECK(kErrorReadFault, ERROR_READ_FAULT);
SETUP_CHECK(kErrorSharingViolation, ERROR_SHARING_VIOLATION);
SETUP_CHECK(kErrorBadNetpath, ERROR_BAD_NETPATH);
SETUP_CHECK(kErrorFileExists, ERROR_FILE_EXISTS);
SETUP_CHECK(kErrorInvalidParameter, ERROR_INVALID_PARAMETER);
SETUP_CHECK(kErrorDiskFull, ERROR_DISK_FULL);
SETUP_CHECK(kErrorInvalidName, ERROR_INVALID_NAME);
SETUP_CHECK(kErrorAlreadyExists, ERROR_ALREADY_EXISTS);
SETUP_CHECK(kErrorMoreData, ERROR_MORE_DATA);
SETUP_CHECK(kErrorNoMoreItems, ERROR_NO_MORE_ITEMS);
SETUP_CHECK(kErrorNotAllAssigned, ERROR_NOT_ALL_ASSIGNED);
SETUP_CHECK(kErrorNoToken, ERROR_NO_TOKEN);
SETUP_CHECK(kErrorBadPathname, ERROR_BAD_PATHNAME);
SETUP_CHECK(kErrorDirectory, ERROR_DIRECTORY);
// The attributes are single bits that combine, but kInvalidFileAttributes has all 32 bits set. It
// must be compared as a whole before a bit is tested, or a failed query looks like a read-only,
// hidden folder.
SETUP_CHECK(kFileAttributeReadonly, FILE_ATTRIBUTE_READONLY);
SETUP_CHECK(kFileAttributeHidden, FILE_ATTRIBUTE_HIDDEN);
SETUP_CHECK(kFileAttributeSystem, FILE_ATTRIBUTE_SYSTEM);
SETUP_CHECK(kFileAttributeDirectory, FILE_ATTRIBUTE_DIRECTORY);
SETUP_CHECK(kFileAttributeArchive, FILE_ATTRIBUTE_ARCHIVE);
SETUP_CHECK(kFileAttributeNormal, FILE_ATTRIBUTE_NORMAL);
SETUP_CHECK(kInvalidFileAttributes, INVALID_FILE_ATTRIBUTES);
SETUP_CHECK(kProcessorArchitectureIntel, PROCESSOR_ARCHITECTURE_INTEL);
SETUP_CHECK(kProcessorArchitectureAlpha64, PROCESSOR_ARCHITECTURE_ALPHA64);
SETUP_CHECK(kProcessorArchitectureIa64, PROCESSOR_ARCHITECTURE_IA64);
SETUP_CHECK(kProcessorArchitectureAmd64, PROCESSOR_ARCHITECTURE_AMD64);
SETUP_CHECK(kProcessorArchitectureArm64, PROCESSOR_ARCHITECTURE_ARM64);
SETUP_CHECK(kVerPlatformWin32s, VER_PLATFORM_WIN32s);
SETUP_CHECK(kVerPlatformWin32Windows, VER_PLATFORM_WIN32_WINDOWS);
SETUP_CHECK(kVerPlatformWin32Nt, VER_PLATFORM_WIN32_NT);
// The first four rights are single bits; kKeyRead, kKeyWrite and kKeyAllAccess are combinations.
// Read is 0x20019 and write 0x20006, which share 0x20000, so a nonzero AND with kKeyWrite does not
// prove write access.
SETUP_CHECK(kKeyQueryValue, KEY_QUERY_VALUE);
SETUP_CHECK(kKeySetValue, KEY_SET_VALUE);
SETUP_CHECK(kKeyCreateSubKey, KEY_CREATE_SUB_KEY);
SETUP_CHECK(kKeyEnumerateSubKeys, KEY_ENUMERATE_SUB_KEYS);
SETUP_CHECK(kKeyRead, KEY_READ);
SETUP_CHECK(kKeyWrite, KEY_WRITE);
SETUP_CHECK(kKeyAllAccess, KEY_ALL_ACCESS);
// These two select the 64-bit or 32-bit registry view and are ORed into the access mask of an open
// or create call.
SETUP_CHECK(kKeyWow6464Key, KEY_WOW64_64KEY);
SETUP_CHECK(kKeyWow6432Key, KEY_WOW64_32KEY);
SETUP_CHECK(kRegNone, REG_NONE);
SETUP_CHECK(kRegSz, REG_SZ);
SETUP_CHECK(kRegExpandSz, REG_EXPAND_SZ);
SETUP_CHECK(kRegBinary, REG_BINARY);
SETUP_CHECK(kRegDword, REG_DWORD);
SETUP_CHECK(kRegMultiSz, REG_MULTI_SZ);
// This option is zero, so it is the absence of the volatile bit and cannot be tested with an AND.
SETUP_CHECK(kRegOptionNonVolatile, REG_OPTION_NON_VOLATILE);
SETUP_CHECK(kRegCreatedNewKey, REG_CREATED_NEW_KEY);
SETUP_CHECK(kRegOpenedExistingKey, REG_OPENED_EXISTING_KEY);
SETUP_CHECK(kSwShowNormal, SW_SHOWNORMAL);
// Both are bits of one flags argument, so a forced restart passes them ORed together.
SETUP_CHECK(kEwxReboot, EWX_REBOOT);
SETUP_CHECK(kEwxForce, EWX_FORCE);
SETUP_CHECK(kTokenAdjustPrivileges, TOKEN_ADJUST_PRIVILEGES);
SETUP_CHECK(kTokenQuery, TOKEN_QUERY);
SETUP_CHECK(kSePrivilegeEnabled, SE_PRIVILEGE_ENABLED);
// MAKELANGID puts the sublanguage above the ten bits of the primary language: US English is (1 <<
// 10) | 9 = 0x409, Taiwan (1 << 10) | 4 = 0x404 and the PRC (2 << 10) | 4 = 0x804.
SETUP_CHECK(kLangEnglishUs, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
SETUP_CHECK(kLangChineseTaiwan, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL));
SETUP_CHECK(kLangChinesePrc, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
SETUP_CHECK(kIdOk, IDOK);
SETUP_CHECK(kIdCancel, IDCANCEL);
SETUP_CHECK(kIdAbort, IDABORT);
SETUP_CHECK(kIdRetry, IDRETRY);
SETUP_CHECK(kIdIgnore, IDIGNORE);
SETUP_CHECK(kIdYes, IDYES);
SETUP_CHECK(kIdNo, IDNO);
// The button set sits in the low four bits and the icon in the next four. Both are numbers, not
// flags: exclamation, 0x30, equals stop, 0x10, ORed with question, 0x20, so an icon has to be
// masked out and compared.
SETUP_CHECK(kMbOk, MB_OK);
SETUP_CHECK(kMbOkCancel, MB_OKCANCEL);
SETUP_CHECK(kMbYesNo, MB_YESNO);
SETUP_CHECK(kMbIconStop, MB_ICONSTOP);
SETUP_CHECK(kMbIconQuestion, MB_ICONQUESTION);
SETUP_CHECK(kMbIconExclamation, MB_ICONEXCLAMATION);
SETUP_CHECK(kMbIconInformation, MB_ICONINFORMATION);
// This one comes from setupapi.h, not from windows.h.
SETUP_CHECK(kSpostPath, SPOST_PATH);
SETUP_CHECK(kServiceKernelDriver, SERVICE_KERNEL_DRIVER);
SETUP_CHECK(kServiceAutoStart, SERVICE_AUTO_START);
SETUP_CHECK(kServiceErrorNormal, SERVICE_ERROR_NORMAL);
// The 260 characters include the terminating zero, which leaves 259 for the path itself.
SETUP_CHECK(kMaxPath, MAX_PATH);
SETUP_CHECK(kSOk, S_OK);
// S_FALSE is 1 and counts as success, so success is judged by the sign of an HRESULT and not by
// comparing it with S_OK.
SETUP_CHECK(kSFalse, S_FALSE);
SETUP_CHECK(kEFail, E_FAIL);
SETUP_CHECK(kENoInterface, E_NOINTERFACE);
SETUP_CHECK(kEInvalidArg, E_INVALIDARG);
SETUP_CHECK(kRegdbEClassNotReg, REGDB_E_CLASSNOTREG);
SETUP_CHECK(kCoENotInitialized, CO_E_NOTINITIALIZED);
SETUP_CHECK(kFacilityWin32, FACILITY_WIN32);
SETUP_CHECK(kClsctxInprocServer, CLSCTX_INPROC_SERVER);
SETUP_CHECK(kClsctxLocalServer, CLSCTX_LOCAL_SERVER);
SETUP_CHECK(kSlrNoUi, SLR_NO_UI);
SETUP_CHECK(kSlrUpdate, SLR_UPDATE);
SETUP_CHECK(kSlgpRawPath, SLGP_RAWPATH);
// STGM_READ is zero, so read mode shows only as the absence of the write bits.
SETUP_CHECK(kStgmRead, STGM_READ);
SETUP_CHECK(kCpAcp, CP_ACP);
SETUP_CHECK(kSwShowMinNoActive, SW_SHOWMINNOACTIVE);
SETUP_CHECK(kDriveFixed, DRIVE_FIXED);
// Checks the conversion as well as the numbers: the failure bit 0x80000000, facility 7 shifted
// left by 16 (0x70000) and error 3 give 0x80070003. The cast makes the expected value signed,
// hence negative.
static_assert(HResultFromWin32(kErrorPathNotFound) == static_cast<int32_t>(0x80070003u));

// The predefined keys are pointer constants, which no constant expression may cast to a
// number; inside this namespace HKEY names an integer, so the macros expand to their values.
namespace hkeys {
using HKEY = uintptr_t;
// Windows defines these keys through a signed 32-bit cast, so in a 64-bit build they are
// sign-extended: HKEY_CLASSES_ROOT is 0xFFFFFFFF80000000 there, and our value has to widen the
// same way.
SETUP_CHECK(kHkeyClassesRoot, HKEY_CLASSES_ROOT);
SETUP_CHECK(kHkeyCurrentUser, HKEY_CURRENT_USER);
SETUP_CHECK(kHkeyLocalMachine, HKEY_LOCAL_MACHINE);
SETUP_CHECK(kHkeyUsers, HKEY_USERS);
}  // namespace hkeys

// The resource types are pointer constants too (MAKEINTRESOURCE); here the string pointer
// types name integers, so the macros expand to their numbers.
namespace resources {
using LPSTR = uintptr_t;
using LPWSTR = uintptr_t;
// MAKEINTRESOURCE casts to LPSTR or LPWSTR depending on UNICODE, so both aliases are needed for
// either build.
SETUP_CHECK(kRtIcon, RT_ICON);
// The group type is derived from the single icon's type by adding 11: 3 + 11 = 14.
SETUP_CHECK(kRtGroupIcon, RT_GROUP_ICON);
}  // namespace resources
SETUP_CHECK(kLangNeutral, LANG_NEUTRAL);
// Signatures are compared as little-endian numbers: the file bytes M, Z read as 0x5A4D, and P, E,
// 0, 0 as 0x00004550.
SETUP_CHECK(kImageDosSignature, IMAGE_DOS_SIGNATURE);
SETUP_CHECK(kImageNtSignature, IMAGE_NT_SIGNATURE);
// The magic tells the two optional header layouts apart; the data directories start at offset 96
// in the 32-bit one and at 112 in the 64-bit one.
SETUP_CHECK(kImageNtOptionalHdr32Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
SETUP_CHECK(kImageNtOptionalHdr64Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
SETUP_CHECK(kImageDirectoryEntryResource, IMAGE_DIRECTORY_ENTRY_RESOURCE);
// Unlike the other directories, the security entry holds a file offset, not a virtual address.
SETUP_CHECK(kImageDirectoryEntrySecurity, IMAGE_DIRECTORY_ENTRY_SECURITY);
SETUP_CHECK(kImageDirectoryEntryDebug, IMAGE_DIRECTORY_ENTRY_DEBUG);
SETUP_CHECK(kImageScnCntInitializedData, IMAGE_SCN_CNT_INITIALIZED_DATA);
SETUP_CHECK(kImageScnMemRead, IMAGE_SCN_MEM_READ);
// Both flags are the top bit of their field; it must be cleared before the lower 31 bits are used
// as an offset.
SETUP_CHECK(kImageResourceNameIsString, IMAGE_RESOURCE_NAME_IS_STRING);
SETUP_CHECK(kImageResourceDataIsDirectory, IMAGE_RESOURCE_DATA_IS_DIRECTORY);
// A section name that fills all eight bytes has no terminating zero.
SETUP_CHECK(kImageSizeofShortName, IMAGE_SIZEOF_SHORT_NAME);

#undef SETUP_CHECK

}  // namespace setup::win
