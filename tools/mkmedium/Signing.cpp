/*
 * Signs the Setup.exe of a medium and checks an existing signature, leaving the cryptography to
 * the osslsigncode program. Signing writes a new file into a temporary folder and puts it in place
 * of the old one only after the tool has succeeded, so a failed run leaves the medium's program as
 * it was. Checking first finds the certificate table in the PE headers and compares its end with
 * the end of the file. The tool is asked to verify only when the two agree.
 */
#include "Signing.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "HostFiles.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace mkmedium {
namespace fs = std::filesystem;

namespace {

const char kTool[] = "osslsigncode";

// An absolute path: osslsigncode would take a relative one that begins with '-' as an option.
std::string Argument(const fs::path& path) {
  return fs::absolute(path).lexically_normal().string();
}

// osslsigncode's own words, without the prompts it answered and OpenSSL's error stack.
void Indented(const std::string& text, std::ostream& log) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("pass phrase") != std::string::npos) continue;
    size_t colon = line.find(':');
    // Recognises an OpenSSL error line by upper-case hex digits directly before ":error:".
    // "40A7:error:..." is dropped, while "File:error:..." is kept because "i" is no hex digit.
    if (colon != std::string::npos && line.compare(colon, 7, ":error:") == 0 &&
        line.find_first_not_of("0123456789ABCDEF") == colon) {
      continue;
    }
    log << "  " << line << "\n";
  }
}

// Where the certificate table of a PE file lies (its data directory entry 4, whose address is
// a file offset), or why the file is no PE file.
struct SignatureTable {
  std::string problem;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t fileSize = 0;
};

// A file without a signature is no problem here: offset and size simply come back as 0, and the
// caller tells the cases apart.
SignatureTable FindSignatureTable(const fs::path& path) {
  SignatureTable table;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  table.fileSize = bytes.size();
  auto u16 = [&](uint64_t at) -> uint32_t {
    // Past the end of the file a read gives 0, so a header cut short fails the tests below and
    // nothing is read outside the buffer.
    if (at + 2 > bytes.size()) return 0;
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  };
  auto u32 = [&](uint64_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 64 || bytes.compare(0, 2, "MZ") != 0) {
    table.problem = "is not a Windows program (no MZ header)";
    return table;
  }
  const uint64_t pe = u32(0x3C);
  // The 24 bytes are the 4-byte mark and the 20-byte file header after it. The mark needs its
  // explicit length, because its two null characters would otherwise end the string.
  if (pe + 24 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    table.problem = "is not a Windows program (no PE header)";
    return table;
  }
  const uint64_t optional = pe + 24;
  const uint32_t magic = u16(optional);
  // The data directories follow the fixed fields, which are longer in the 64-bit form.
  const uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
  // The number of directories stands in the four bytes just before them. In a 64-bit file with pe
  // at 128, optional is 152, directories 264 and the count at 260. Entry 4 then gives its offset
  // at 296 and its size at 300, so the file must have at least 304 bytes.
  const uint64_t count = u32(directories - 4);
  if ((magic != 0x10B && magic != 0x20B) || count <= 4 || directories + 5 * 8 > bytes.size()) {
    table.problem = "has no data directory for a signature";
    return table;
  }
  table.offset = u32(directories + 4 * 8);
  table.size = u32(directories + 4 * 8 + 4);
  return table;
}

// What osslsigncode's verification says went wrong, in short.
std::string VerifyReasons(const std::string& output) {
  std::vector<std::string> reasons;
  if (output.find("MISMATCH") != std::string::npos) {
    reasons.push_back("the file differs from what was signed (its digest does not match)");
  }
  if (output.find("signature failure") != std::string::npos ||
      output.find("digest failure") != std::string::npos) {
    reasons.push_back("the signature itself is damaged");
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("Error: ");
    // The first line with "Error: " supplies the chain's reason, and the loop ends there.
    if (at == std::string::npos) continue;
    std::string what = line.substr(at + 7);
    while (!what.empty() && (what.back() == '\r' || what.back() == ' ')) what.pop_back();
    reasons.push_back("its certificate chain does not verify: " + what +
                      " (name the issuing authority with --ca)");
    break;
  }
  // Keeps the finding from ending without a reason when the output has none of the known phrases.
  if (reasons.empty()) reasons.push_back("osslsigncode verify fails");
  std::string joined;
  for (const std::string& r : reasons) joined += (joined.empty() ? "" : "; ") + r;
  return joined;
}

}  // namespace

int SignMedium(const fs::path& medium, const SignOptions& options, std::ostream& log) {
  // Logs the message and returns 1, so a failed check can be reported and left in one statement.
  auto fail = [&](const std::string& text) {
    log << "mkmedium: error: " << text << "\n";
    return 1;
  };
  auto setup = FindNoCase(medium, "Setup.exe");
  if (!setup) return fail((medium / "Setup.exe").string() + " is missing");
  std::error_code ec;
  for (const fs::path& file : {options.key, options.certificate, options.passwordFile}) {
    // Empty paths are passed over, as the password file may be left out.
    if (!file.empty() && !fs::is_regular_file(file, ec)) return fail(file.string() + " is no file");
  }
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  if (!options.timestampUrl.empty() && options.timestampUrl.rfind("http://", 0) != 0 &&
      options.timestampUrl.rfind("https://", 0) != 0) {
    return fail("the timestamp server " + options.timestampUrl + " is no http or https address");
  }
  if (!CanRunPrograms()) return fail("this build of mkmedium cannot run osslsigncode");

  std::vector<std::string> argv = {
      kTool, "sign",  "-certs", Argument(options.certificate), "-key", Argument(options.key),
      "-h",  "sha256"};
  ChildOptions child;
  // The password never goes on the command line, where any user sees it.
  child.withoutEnvironment.push_back(kKeyPasswordVariable);
  // A password file takes precedence over the environment variable. With neither, no -readpass is
  // given.
  if (!options.passwordFile.empty()) {
    argv.insert(argv.end(), {"-readpass", Argument(options.passwordFile)});
  } else if (const char* password = std::getenv(kKeyPasswordVariable); password != nullptr) {
    // The child reads the password from descriptor 3 as if from a file, which is why the option
    // below names /dev/fd/3.
    child.secretOnFd3 = std::string(password) + "\n";
    argv.insert(argv.end(), {"-readpass", "/dev/fd/3"});
  }
  if (!options.timestampUrl.empty()) argv.insert(argv.end(), {"-t", options.timestampUrl});

  // The new file is made in a folder of its own beside the old one, so that the replacement is
  // one rename on the same file system.
  fs::path work;
  for (int attempt = 0; attempt < 100 && work.empty(); ++attempt) {
#ifdef _WIN32
    const long id = attempt;
#else
    // Gives each process a range of its own: process 1234 tries 123400 to 123499.
    const long id = static_cast<long>(getpid()) * 100 + attempt;
#endif
    fs::path candidate = setup->parent_path() / (".mkmedium-sign-" + std::to_string(id));
    // create_directory returns false for a folder that already exists, so work is always one made
    // by this run, and removing it at the end deletes nobody else's files.
    if (fs::create_directory(candidate, ec)) work = candidate;
  }
  if (work.empty()) return fail("no work folder can be made in " + medium.string());
  const fs::path signedFile = work / "Setup.exe";
  argv.insert(argv.end(), {"-in", Argument(*setup), "-out", Argument(signedFile)});

  ChildRun run = RunProgram(argv, child);
  int status = 0;
  if (!run.started) {
    status = fail("osslsigncode cannot be run; install it (the Debian package osslsigncode)");
  } else if (run.status != 0 || !fs::is_regular_file(signedFile, ec) ||
             fs::file_size(signedFile, ec) == 0) {
    status =
        fail("signing " + setup->string() + " failed; it is left as it was. osslsigncode says:");
    Indented(run.output, log);
  } else {
    // The permissions are copied before the rename, while the old file is still there to read them
    // from. A failure here is not reported, since rename sets ec anew.
    fs::permissions(signedFile, fs::status(*setup, ec).permissions(), ec);
    fs::rename(signedFile, *setup, ec);
    if (ec) {
      status = fail(setup->string() + " cannot be replaced: " + ec.message());
    } else {
      log << "signed " << setup->string() << "\n";
    }
  }
  // Reached after success and failure alike once the folder exists; an unused output file goes
  // with it, and the status stays as it was.
  fs::remove_all(work, ec);
  return status;
}

void CheckSignature(const fs::path& medium, const fs::path& caFile,
                    std::vector<Finding>& findings) {
  auto setup = FindNoCase(medium, "Setup.exe");
  // Adds no finding when there is no Setup.exe.
  if (!setup) return;
  const std::string name = setup->filename().string();
  SignatureTable table = FindSignatureTable(*setup);
  if (!table.problem.empty()) {
    findings.push_back({false, name + " " + table.problem + "; its signature is not checked"});
    return;
  }
  if (table.offset == 0 && table.size == 0) {
    findings.push_back({false, name + " is not signed (mkmedium sign signs it)"});
    return;
  }
  // The signature covers the file up to its certificate table, which must end the file.
  if (table.offset + table.size > table.fileSize) {
    // A table at 1000 of 200 bytes in a file of 1150 lacks 50; in a file of 1210 the test below
    // finds 10 bytes after it.
    findings.push_back({true, name + ": its signature runs past the end of the file (" +
                                  std::to_string(table.offset + table.size - table.fileSize) +
                                  " bytes are missing)"});
    return;
  }
  if (table.offset + table.size < table.fileSize) {
    findings.push_back({true, name + ": the signature does not cover the file: " +
                                  std::to_string(table.fileSize - table.offset - table.size) +
                                  " bytes follow it"});
    return;
  }
  std::vector<std::string> argv = {kTool, "verify"};
  if (!caFile.empty()) argv.insert(argv.end(), {"-CAfile", Argument(caFile)});
  argv.insert(argv.end(), {"-in", Argument(*setup)});
  // Relies on a default ChildRun having started false, so a build that cannot run programs gets
  // the same warning as a host without the tool.
  ChildRun run = CanRunPrograms() ? RunProgram(argv) : ChildRun{};
  if (!run.started) {
    findings.push_back(
        {false, name + " is signed, but osslsigncode cannot be run here; the signature is not "
                       "verified"});
  } else if (run.status != 0) {
    findings.push_back(
        {true, name + ": its signature does not verify: " + VerifyReasons(run.output)});
  }
}

}  // namespace mkmedium
