// The Win32 registry service against the real registry, in a key of its own under the
// current user.
#include <gtest/gtest.h>

#include "wine/common/ScratchFolder.h"
#include "platform/WinConstants.h"
#include "platform/win32/Win32Platform.h"

namespace setup::test {
namespace {

// Checks the service against the raw API: what one side writes, the other reads back. That way an
// error made alike in the service's writing and reading cannot cancel itself out.
class RegistryTest : public ::testing::Test {
 protected:
  // Cleared before the test as well as after, since a run that was cut short may have left keys
  // behind, and a leftover path would be reported as opened instead of created. The result is
  // ignored because the key is normally absent here.
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }

  // A value read with the raw API; "<missing>" when there is none.
  static std::string RawValue(const std::string& subKey, const std::string& name, DWORD* type) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return "<missing>";
    // A value of more than 256 bytes makes the query fail and so also comes back as "<missing>";
    // this helper suits small values only.
    char buffer[256];
    DWORD size = sizeof(buffer);
    const LONG status =
        RegQueryValueExA(key, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // Built from the returned size, not as a C string, so the terminating null and any zero bytes
    // inside the data are kept for the comparison.
    return status == ERROR_SUCCESS ? std::string(buffer, size) : "<missing>";
  }

  static constexpr const char* kTestKey = "Software\\SetupPlatformTests";
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  IRegistry& registry = platform->Registry();
};

TEST_F(RegistryTest, CreateReportsCreatedThenOpened) {
  // Two levels below the test key, neither of which exists yet, so a single call has to create the
  // whole chain.
  const std::string path = std::string(kTestKey) + "\\Level1\\Level2";
  RegKey key = 0;
  uint32_t disposition = 0;
  ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, path, win::kKeyAllAccess, &key, &disposition),
            win::kErrorSuccess);
  EXPECT_EQ(disposition, win::kRegCreatedNewKey);
  EXPECT_EQ(registry.CloseKey(key), win::kErrorSuccess);

  // The same call on the same path: only the disposition tells the two outcomes apart, as both
  // return success.
  ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, path, win::kKeyAllAccess, &key, &disposition),
            win::kErrorSuccess);
  EXPECT_EQ(disposition, win::kRegOpenedExistingKey);
  registry.CloseKey(key);

  ASSERT_EQ(registry.OpenKey(win::kHkeyCurrentUser, path, win::kKeyRead, &key), win::kErrorSuccess);
  registry.CloseKey(key);
  // A failed open yields no handle, so there is nothing to close after it.
  EXPECT_EQ(registry.OpenKey(win::kHkeyCurrentUser, path + "\\Missing", win::kKeyRead, &key),
            win::kErrorFileNotFound);
}

TEST_F(RegistryTest, SetValueStoresTheBytesAndQueryReadsThem) {
  RegKey key = 0;
  ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, kTestKey, win::kKeyAllAccess, &key, nullptr),
            win::kErrorSuccess);
  // The explicit length keeps the terminator in the string: 13 characters and the null make 14.
  // SetValue is given the exact bytes to store, terminator included.
  const std::string text("C:\\Programmer\0", 14);
  // The number 42 as four little-endian bytes. Without the length the string would end after the
  // first one.
  const std::string dword("\x2a\0\0\0", 4);
  ASSERT_EQ(registry.SetValue(key, "InstallDir", win::kRegSz, text), win::kErrorSuccess);
  ASSERT_EQ(registry.SetValue(key, "Count", win::kRegDword, dword), win::kErrorSuccess);

  DWORD rawType = 0;
  EXPECT_EQ(RawValue(kTestKey, "InstallDir", &rawType), text);
  EXPECT_EQ(rawType, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RawValue(kTestKey, "Count", &rawType), dword);
  EXPECT_EQ(rawType, static_cast<DWORD>(REG_DWORD));

  uint32_t type = 0;
  std::string data;
  ASSERT_EQ(registry.QueryValue(key, "InstallDir", &type, &data), win::kErrorSuccess);
  EXPECT_EQ(type, win::kRegSz);
  EXPECT_EQ(data, text);
  ASSERT_EQ(registry.QueryValue(key, "Count", &type, &data), win::kErrorSuccess);
  EXPECT_EQ(type, win::kRegDword);
  EXPECT_EQ(data, dword);

  // Preset to a value that neither earlier query returned, so any write by the failing query is
  // noticed.
  type = 99;
  EXPECT_EQ(registry.QueryValue(key, "Missing", &type, &data), win::kErrorFileNotFound);
  EXPECT_EQ(type, 99u) << "a failed query changed the type";
  registry.CloseKey(key);
}

TEST_F(RegistryTest, QueryReadsAValueLargerThanAnyFirstGuess) {
  RegKey key = 0;
  ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, kTestKey, win::kKeyAllAccess, &key, nullptr),
            win::kErrorSuccess);
  // Too large for the buffer of RawValue, so the roles are reversed: the raw API writes and the
  // service reads.
  const std::string big(5000, 'b');
  // The cast works because RegKey carries the system's own handle value. Binary data has no
  // terminator, so the size is exactly 5000.
  ASSERT_EQ(RegSetValueExA(reinterpret_cast<HKEY>(key), "Big", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(big.data()), big.size()),
            ERROR_SUCCESS);
  uint32_t type = 0;
  std::string data;
  ASSERT_EQ(registry.QueryValue(key, "Big", &type, &data), win::kErrorSuccess);
  EXPECT_EQ(type, win::kRegBinary);
  EXPECT_EQ(data, big);
  registry.CloseKey(key);
}

TEST_F(RegistryTest, SetDefaultValueCreatesTheSubKey) {
  RegKey key = 0;
  ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, kTestKey, win::kKeyAllAccess, &key, nullptr),
            win::kErrorSuccess);
  // Unlike SetValue above, this call is given the text without its null; the stored data must
  // still have it, 17 characters and the null making 18 bytes.
  ASSERT_EQ(registry.SetDefaultValue(key, "Product", "Tarnel Programmer"), win::kErrorSuccess);

  DWORD rawType = 0;
  // An empty value name addresses the default value of a key.
  EXPECT_EQ(RawValue(std::string(kTestKey) + "\\Product", "", &rawType),
            std::string("Tarnel Programmer\0", 18));
  EXPECT_EQ(rawType, static_cast<DWORD>(REG_SZ));

  RegKey product = 0;
  // Opened relative to an already open key instead of a root, so the parent key stays open until
  // the end.
  ASSERT_EQ(registry.OpenKey(key, "Product", win::kKeyRead, &product), win::kErrorSuccess);
  uint32_t type = 0;
  std::string data;
  ASSERT_EQ(registry.QueryValue(product, "", &type, &data), win::kErrorSuccess);
  EXPECT_EQ(data, std::string("Tarnel Programmer\0", 18));
  registry.CloseKey(product);
  registry.CloseKey(key);
}

}  // namespace
}  // namespace setup::test
