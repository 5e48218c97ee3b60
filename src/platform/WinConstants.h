// Numeric values of the Windows API that the setup uses, written with their documented values so
// that code above the platform line never needs <windows.h>. The Windows build checks each one
// against the real header (platform/win32/ConstantsCheck.cpp).
#pragma once

#include <cstdint>

namespace setup::win {

// Error codes (GetLastError, registry results).
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint32_t kErrorNotReady = 21;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorBadNetpath = 53;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorNoMoreItems = 259;
// AdjustTokenPrivileges can report success and still leave this as the last error, so its return
// value alone does not prove that the privilege was enabled.
constexpr uint32_t kErrorNotAllAssigned = 1300;
constexpr uint32_t kErrorNoToken = 1008;
constexpr uint32_t kErrorBadPathname = 161;
constexpr uint32_t kErrorDirectory = 267;

// File attributes.
constexpr uint32_t kFileAttributeReadonly = 0x01;
constexpr uint32_t kFileAttributeHidden = 0x02;
constexpr uint32_t kFileAttributeSystem = 0x04;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
// Valid only on its own; combined with other attributes it has no meaning.
constexpr uint32_t kFileAttributeNormal = 0x80;
// Every bit is set, so compare with this before testing single attributes: 0xFFFFFFFF &
// kFileAttributeDirectory is not zero, and a missing entry would pass for a folder.
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Processor architectures (SYSTEM_INFO wProcessorArchitecture).
constexpr uint16_t kProcessorArchitectureIntel = 0;
constexpr uint16_t kProcessorArchitectureAlpha64 = 7;
constexpr uint16_t kProcessorArchitectureIa64 = 6;
constexpr uint16_t kProcessorArchitectureAmd64 = 9;
constexpr uint16_t kProcessorArchitectureArm64 = 12;

// Platform ids (OSVERSIONINFO dwPlatformId).
constexpr uint32_t kVerPlatformWin32s = 0;
constexpr uint32_t kVerPlatformWin32Windows = 1;
constexpr uint32_t kVerPlatformWin32Nt = 2;

// Registry.
constexpr uintptr_t kHkeyClassesRoot = 0x80000000u;
constexpr uintptr_t kHkeyCurrentUser = 0x80000001u;
constexpr uintptr_t kHkeyLocalMachine = 0x80000002u;
constexpr uintptr_t kHkeyUsers = 0x80000003u;
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
// A union of rights: 0x20000 (standard read) with query value 0x01, enumerate subkeys 0x08 and
// notify 0x10. kKeyWrite is likewise 0x20000 with 0x02 and 0x04.
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;
constexpr uint32_t kKeyAllAccess = 0xF003F;
// The two view flags are combined with an access mask to choose the 64-bit or 32-bit registry
// view; kKeyAllAccess contains neither, and they must not be given together.
constexpr uint32_t kKeyWow6464Key = 0x0100;
constexpr uint32_t kKeyWow6432Key = 0x0200;
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kRegOptionNonVolatile = 0;
constexpr uint32_t kRegCreatedNewKey = 1;
constexpr uint32_t kRegOpenedExistingKey = 2;

// Shell and restart.
constexpr int kSwShowNormal = 1;
constexpr uint32_t kEwxReboot = 0x02;
constexpr uint32_t kEwxForce = 0x04;
constexpr uint32_t kTokenAdjustPrivileges = 0x0020;
constexpr uint32_t kTokenQuery = 0x0008;
constexpr uint32_t kSePrivilegeEnabled = 0x02;

// Language ids.
constexpr uint32_t kLangEnglishUs = 1033;
// A language id is the sublanguage times 1024 plus the primary language: 1 * 1024 + 4 = 1028 and 2
// * 1024 + 4 = 2052. Both Chinese ids share primary language 4, so only the whole id tells them
// apart.
constexpr uint32_t kLangChineseTaiwan = 1028;
constexpr uint32_t kLangChinesePrc = 2052;

// Dialog results.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Message box styles.
constexpr uint32_t kMbOk = 0x00;
constexpr uint32_t kMbOkCancel = 0x01;
constexpr uint32_t kMbYesNo = 0x04;
// The icon styles are values of one field, not separate bits: kMbIconStop | kMbIconQuestion is
// 0x30, which is kMbIconExclamation. Combine one icon with one button set.
constexpr uint32_t kMbIconStop = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;

// COM results and the shell link object.
constexpr int32_t kSOk = 0;
// Positive, so Failed() does not count it as a failure; CoInitialize returns it when COM is
// already initialised on the thread.
constexpr int32_t kSFalse = 1;
// The literals from here on exceed the int32_t range; the cast turns them negative, which is what
// Failed() tests.
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kENoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr int32_t kRegdbEClassNotReg = static_cast<int32_t>(0x80040154u);
constexpr int32_t kCoENotInitialized = static_cast<int32_t>(0x800401F0u);
constexpr uint32_t kFacilityWin32 = 7;
constexpr uint32_t kClsctxInprocServer = 0x1;
constexpr uint32_t kClsctxLocalServer = 0x4;
constexpr uint32_t kSlrNoUi = 0x1;
constexpr uint32_t kSlrUpdate = 0x4;
constexpr uint32_t kSlgpRawPath = 0x4;
constexpr uint32_t kStgmRead = 0x0;
constexpr uint32_t kCpAcp = 0;
constexpr int kSwShowMinNoActive = 7;
constexpr uint32_t kDriveFixed = 3;
// HRESULT_FROM_WIN32 of an error code.
constexpr int32_t HResultFromWin32(uint32_t error) {
  // Error 87 (0x57) becomes 0x57 | 0x00070000 | 0x80000000 = 0x80070057, the value of
  // kEInvalidArg. Zero must stay kSOk, or success would turn negative. Only the low 16 bits
  // survive, so pass a plain error code: the HRESULT 0x80004005 would come out as 0x80074005.
  return error == 0 ? kSOk
                    : static_cast<int32_t>((error & 0xFFFFu) | (kFacilityWin32 << 16) | 0x80000000u);
}

// Driver packages and kernel services.
constexpr uint32_t kSpostPath = 1;
constexpr uint32_t kServiceKernelDriver = 0x01;
constexpr uint32_t kServiceAutoStart = 0x02;
constexpr uint32_t kServiceErrorNormal = 0x01;

// Counts the terminating zero, so a buffer of this size holds a path of at most 259 characters.
constexpr uint32_t kMaxPath = 260;

// Resources and the program file format that holds them.
constexpr uint16_t kRtIcon = 3;
// A group lists the images of one icon and refers to each by the number of its kRtIcon resource,
// so the two kinds must be kept in step.
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kLangNeutral = 0;
constexpr uint16_t kImageDosSignature = 0x5A4D;
constexpr uint32_t kImageNtSignature = 0x00004550;
constexpr uint16_t kImageNtOptionalHdr32Magic = 0x10B;
// The magic decides the layout of the optional header: the data directories start at byte 96 in
// the 32-bit form and at byte 112 in this one.
constexpr uint16_t kImageNtOptionalHdr64Magic = 0x20B;
constexpr uint32_t kImageDirectoryEntryResource = 2;
// Unlike the other directories, this entry holds a file offset, not an address in the loaded
// image.
constexpr uint32_t kImageDirectoryEntrySecurity = 4;
constexpr uint32_t kImageDirectoryEntryDebug = 6;
constexpr uint32_t kImageScnCntInitializedData = 0x00000040;
constexpr uint32_t kImageScnMemRead = 0x40000000;
constexpr uint32_t kImageResourceNameIsString = 0x80000000;
// Same top bit as kImageResourceNameIsString but tested in the entry's other field; the lower 31
// bits are then an offset from the start of the resource section.
constexpr uint32_t kImageResourceDataIsDirectory = 0x80000000;
// A section name that fills all eight bytes has no terminating zero, so compare it by length.
constexpr uint32_t kImageSizeofShortName = 8;

}  // namespace setup::win
