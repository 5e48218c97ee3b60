// mkmedium sign and the signature findings of mkmedium check, with a key and a certificate
// made for the test and deleted after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "unit/payload/ToolRun.h"
namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::Mkmedium;
using testing::ReadHost;
using testing::RunCommand;
using testing::ToolRun;
using testing::WriteHost;

// Signs a tiny generated program with mkmedium and a throwaway key, then judges the result by
// mkmedium check and by osslsigncode itself. SetUp makes the key, a self-signed certificate and a
// medium of two files; the tests then go through the helpers Sign, Check and Verify, which put
// together shell commands around the same paths. The key password reaches the tool through a file
// or through the environment, which TearDown clears again. Without osslsigncode or openssl the
// tests are skipped.
std::string Quoted(const fs::path& path) {
  // Single quotes keep spaces and other shell characters literal; the path itself must hold no
  // single quote.
  return "'" + path.string() + "'";
}

// The shell's own command -v gives status 0 only when it finds the program, so nothing is started
// to find out.
bool Installed(const char* program) {
  return RunCommand(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// A small 32-bit Windows program: headers, one code section of 512 bytes that returns.
std::string MinimalProgram() {
  // 0x200 bytes of headers and 0x200 of code. Fields not set below stay zero, among them the data
  // directory entries, so the program starts without a signature.
  std::string image(0x400, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    image[at] = static_cast<char>(v & 0xFF);
    image[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  image[0] = 'M', image[1] = 'Z';
  // The DOS header's field at 0x3C holds the offset of the PE signature, here 0x40, right behind
  // that header.
  put32(0x3C, 0x40);
  // The given length keeps the two zero bytes of the signature, and replacing four bytes by four
  // leaves the later offsets in place.
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  put16(0x44, 0x14C);  // i386
  put16(0x46, 1);      // one section
  // 96 bytes of fixed fields and 16 data directories of 8 bytes make 224, which is 0xE0. The
  // section table is found by this size, so it has to agree with the section offset computed
  // below.
  put16(0x54, 0xE0);   // size of the optional header
  put16(0x56, 0x0102);
  const size_t opt = 0x58;
  put16(opt, 0x10B);  // PE32
  put32(opt + 4, 0x200);
  put32(opt + 16, 0x1000);  // entry point
  put32(opt + 20, 0x1000);
  put32(opt + 24, 0x1000);
  put32(opt + 28, 0x400000);  // image base
  put32(opt + 32, 0x1000);    // section alignment
  put32(opt + 36, 0x200);     // file alignment
  put16(opt + 40, 4);
  put16(opt + 48, 4);
  // One 0x1000 step for the headers and one for the section, in units of the section alignment.
  put32(opt + 56, 0x2000);  // size of the image
  put32(opt + 60, 0x200);   // size of the headers
  put16(opt + 68, 2);       // windowed
  put32(opt + 72, 0x100000);
  put32(opt + 76, 0x1000);
  put32(opt + 80, 0x100000);
  put32(opt + 84, 0x1000);
  put32(opt + 92, 16);  // data directories
  const size_t section = opt + 0xE0;
  image.replace(section, 5, ".text");
  put32(section + 8, 0x200);
  put32(section + 12, 0x1000);
  put32(section + 16, 0x200);
  // File offset 0x200 is loaded at 0x1000, the entry point, so the return instruction stored at
  // 0x200 is the first one to run.
  put32(section + 20, 0x200);
  put32(section + 36, 0x60000020);
  image[0x200] = static_cast<char>(0xC3);
  // Fills the rest of the section with varying bytes instead of zeros; the cast keeps the low
  // byte, so 0x201 * 7 = 0xE07 is stored as 07.
  for (size_t i = 0x201; i < 0x400; ++i) image[i] = static_cast<char>(i * 7);
  return image;
}

// Holds the paths and command helpers that the signing tests share. The path members are set when
// the object is made, before SetUp creates the folders they point into.
class MediumSignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("osslsigncode") || !Installed("openssl")) {
      GTEST_SKIP() << "osslsigncode and openssl are needed";
    }
    root = fs::temp_directory_path() / ("mkmedium-sign-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "keys");
    // openssl takes the first line of the file as the password, so the newline is not part of it
    // and the environment variable in the other test carries the same text without one.
    WriteHost(password, "throwaway pass\n");
    // The certificate is self-signed, which lets the same file serve as signer and, given to --ca
    // or -CAfile, as the authority that vouches for it.
    ToolRun made =
        RunCommand("openssl req -x509 -newkey rsa:2048 -days 2 -subj /CN=Throwaway\\ signer" +
                   std::string(" -keyout ") + Quoted(key) + " -out " + Quoted(cert) +
                   " -passout file:" + Quoted(password));
    ASSERT_EQ(made.status, 0) << made.output;
    // With no volumes declared the medium is just Setup.ini and Setup.exe, the two entries the
    // tests count to see that no work folder stays behind.
    WriteHost(root / "medium/Setup.ini", "[Disk1]\r\nNumber=0\r\n");
    WriteHost(setupExe, MinimalProgram());
    // Signing has to carry this permission over; the first test looks for it afterwards.
    fs::permissions(setupExe, fs::perms::owner_exec, fs::perm_options::add);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a password left set would reach the tests
    // that run later.
    unsetenv("MKMEDIUM_KEY_PASSWORD");
    fs::remove_all(root);
  }

  ToolRun Mkmedium(const std::string& arguments) {
    return RunCommand(Quoted(fs::path(SETUP_BINARY_DIR) / "tools/mkmedium/mkmedium") + " " +
                      arguments);
  }
  // The extra text is appended as it is, so it has to begin with a space and quote its own paths.
  ToolRun Sign(const std::string& extra = "") {
    return Mkmedium("sign " + Quoted(root / "medium") + " --key " + Quoted(key) + " --cert " +
                    Quoted(cert) + extra);
  }
  ToolRun Check(bool withCa = true) {
    return Mkmedium("check " + Quoted(root / "medium") + (withCa ? " --ca " + Quoted(cert) : ""));
  }
  // Asks osslsigncode directly, so a mistake in mkmedium's own check cannot hide a bad signature.
  ToolRun Verify() {
    return RunCommand("osslsigncode verify -CAfile " + Quoted(cert) + " -in " + Quoted(setupExe));
  }

  fs::path root;
  // Repeats the folder name that SetUp gives root; the two must stay the same. The members below
  // derive from key and so have to be declared after it.
  fs::path key =
      fs::temp_directory_path() / ("mkmedium-sign-" + std::to_string(getpid())) / "keys/key.pem";
  fs::path cert = key.parent_path() / "cert.pem";
  fs::path password = key.parent_path() / "password";
  fs::path setupExe = key.parent_path().parent_path() / "medium/Setup.exe";
};

TEST_F(MediumSignTest, SignedSetupVerifiesAndChecksClean) {
  ToolRun unsigned_ = Check();
  EXPECT_NE(unsigned_.output.find("warning: Setup.exe is not signed"), std::string::npos)
      << unsigned_.output;
  EXPECT_EQ(unsigned_.status, 0) << unsigned_.output;

  ToolRun signed_ = Sign(" --password-file " + Quoted(password));
  ASSERT_EQ(signed_.status, 0) << signed_.output;
  ToolRun verified = Verify();
  EXPECT_EQ(verified.status, 0) << verified.output;
  ToolRun checked = Check();
  EXPECT_EQ(checked.status, 0) << checked.output;
  // A sound signature is passed over in silence: the output must not name Setup.exe at all.
  EXPECT_EQ(checked.output.find("Setup.exe"), std::string::npos) << checked.output;
  // The work folder is gone and the program is still executable.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "medium"), fs::directory_iterator()), 2);
  EXPECT_NE(fs::status(setupExe).permissions() & fs::perms::owner_exec, fs::perms::none);

  // Without the certificate's authority the chain does not verify.
  ToolRun untrusted = Check(false);
  EXPECT_NE(untrusted.output.find("error: Setup.exe: its signature does not verify: its "
                                  "certificate chain does not verify"),
            std::string::npos)
      << untrusted.output;
  EXPECT_NE(untrusted.status, 0);
}

TEST_F(MediumSignTest, PasswordFromTheEnvironmentAndSigningAgain) {
  setenv("MKMEDIUM_KEY_PASSWORD", "throwaway pass", 1);
  ASSERT_EQ(Sign().status, 0);
  // A signed program is signed anew: its signature is replaced.
  ToolRun again = Sign();
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(Verify().status, 0);
  ToolRun checked = Check();
  EXPECT_EQ(checked.output.find("Setup.exe"), std::string::npos) << checked.output;
}

TEST_F(MediumSignTest, FailedSigningLeavesSetupAsItWas) {
  setenv("MKMEDIUM_KEY_PASSWORD", "wrong", 1);
  ToolRun failed = Sign();
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_NE(failed.output.find("left as it was"), std::string::npos) << failed.output;
  // The search is for the password itself, so this word must not occur in the tool's normal
  // failure message either.
  EXPECT_EQ(failed.output.find("wrong"), std::string::npos) << "the password is not shown";
  EXPECT_EQ(ReadHost(setupExe), MinimalProgram());
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "medium"), fs::directory_iterator()), 2);
  // Wrong usage exits with 2, unlike the failed signing above, which exits with 1.
  EXPECT_EQ(Mkmedium("sign " + Quoted(root / "medium") + " --key " + Quoted(key)).status, 2)
      << "a certificate is needed";
}

TEST_F(MediumSignTest, CheckReportsAChangedOrExtendedSignedSetup) {
  ASSERT_EQ(Sign(" --password-file " + Quoted(password)).status, 0);
  const std::string good = ReadHost(setupExe);

  std::string changed = good;
  // Offset 0x300 lies in the code section at 0x200 to 0x3FF, which the signature covers, and
  // flipping one bit keeps the file's length.
  changed[0x300] ^= 1;  // a byte of the code
  WriteHost(setupExe, changed);
  EXPECT_NE(Verify().status, 0);
  ToolRun checked = Check();
  EXPECT_NE(checked.output.find("error: Setup.exe: its signature does not verify: the file "
                                "differs from what was signed"),
            std::string::npos)
      << checked.output;
  EXPECT_EQ(checked.status, 1);

  // Starts from the good bytes again, so the changed byte above plays no part; the word appended
  // has the 8 letters the message counts.
  WriteHost(setupExe, good + "appended");
  checked = Check();
  EXPECT_NE(checked.output.find("error: Setup.exe: the signature does not cover the file: 8 "
                                "bytes follow it"),
            std::string::npos)
      << checked.output;
  EXPECT_EQ(checked.status, 1);

  // The signature sits at the end of the file, so cutting 16 bytes leaves the header stating more
  // signature than there is.
  WriteHost(setupExe, good.substr(0, good.size() - 16));
  checked = Check();
  EXPECT_NE(checked.output.find("error: Setup.exe: its signature runs past the end of the file"),
            std::string::npos)
      << checked.output;
}

}  // namespace
}  // namespace setup
