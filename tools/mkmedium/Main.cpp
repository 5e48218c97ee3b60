// mkmedium: builds, checks and lists distribution media of the setup.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "HostFiles.h"
#include "MediumBuilder.h"
#include "MediumCheck.h"
#include "Signing.h"
#include "payload/IniReference.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: mkmedium build SRC_DIR OUT_DIR --ini TEMPLATE.ini\n"
    "       mkmedium check MEDIUM_DIR [--ca CA.pem]\n"
    "       mkmedium sign MEDIUM_DIR --key KEY.pem --cert CERT.pem [--password-file FILE]\n"
    "                     [--timestamp URL]   (the key's password: FILE, or the variable\n"
    "                                          MKMEDIUM_KEY_PASSWORD)\n"
    "       mkmedium list FILE          (a pack, or a volume whose first entry is one)\n"
    "       mkmedium reference          (the Setup.ini reference in Markdown)\n";

// The options after the medium folder of sign and check: each "--name VALUE" of names, once.
bool ParseOptions(int argc, char** argv, int first, std::map<std::string, std::string>& values) {
  // The map's keys are the accepted names and an empty value means not yet given, hence the
  // refusal of repeats and of empty values. count runs before the [] lookup, which would otherwise
  // insert an unknown name. A last name without its value is caught by i + 1 >= argc.
  for (int i = first; i < argc; i += 2) {
    std::string name = argv[i];
    if (i + 1 >= argc || values.count(name) == 0 || !values[name].empty()) return false;
    values[name] = argv[i + 1];
    if (values[name].empty()) return false;
  }
  return true;
}

int Sign(int argc, char** argv) {
  std::map<std::string, std::string> values = {
      {"--key", ""}, {"--cert", ""}, {"--password-file", ""}, {"--timestamp", ""}};
  // Options start at index 3, after the command and the folder. Only the key and the certificate
  // are required; the other two may stay empty.
  if (!ParseOptions(argc, argv, 3, values) || values["--key"].empty() || values["--cert"].empty()) {
    std::cerr << kUsage;
    return 2;
  }
  mkmedium::SignOptions options;
  options.key = values["--key"];
  options.certificate = values["--cert"];
  options.passwordFile = values["--password-file"];
  options.timestampUrl = values["--timestamp"];
  return mkmedium::SignMedium(argv[2], options, std::cout);
}

// Lists a pack on its own or inside a volume, telling them apart by content, not by extension.
// Whole records read before any damage are still printed, and the result is 0 only when neither
// the zip nor the pack shows a problem.
int List(const fs::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) {
    std::cerr << "mkmedium: error: " << path.string() << " cannot be opened\n";
    return 1;
  }
  char magic[4] = {};
  size_t got = std::fread(magic, 1, 4, file);
  std::rewind(file);
  mkmedium::PackScan scan;
  bool intact = true;
  // These four bytes open a zip local file header; a file shorter than that is scanned as a bare
  // pack.
  if (got == 4 && std::memcmp(magic, "PK\3\4", 4) == 0) {
    // The entry opens the path by itself, so this handle is no longer needed.
    std::fclose(file);
    mkmedium::CVolumeEntry entry;
    std::string problem;
    if (!entry.Open(path, &problem)) {
      std::cerr << "mkmedium: error: " << path.string() << " " << problem << "\n";
      return 1;
    }
    std::cout << "volume " << path.string() << ", first entry " << entry.name << " (" << entry.size
              << " bytes)\n";
    scan = mkmedium::ScanPack(entry);
    // Close must follow the scan, as the CRC-32 can be compared only once the data has been read.
    intact = entry.Close();
  } else {
    mkmedium::CStdioSource source(file);
    scan = mkmedium::ScanPack(source);
    std::fclose(file);
  }
  char header[16];
  std::snprintf(header, sizeof header, "0x%08X", scan.header);
  std::cout << "header " << header << "\n";
  for (const auto& r : scan.records) {
    // printf and cout keep their order here because the standard streams are synchronized by
    // default.
    std::printf("%12llu  %s  %s\n", static_cast<unsigned long long>(r.dataSize),
                mkmedium::FormatDateTime(r.dateTime).c_str(), r.name.c_str());
  }
  std::cout << scan.records.size() << " records, " << scan.dataBytes << " data bytes, "
            << scan.overheadBytes << " other bytes\n";
  if (!intact) std::cout << "damaged: zip data or CRC-32 error\n";
  if (!scan.problem.empty()) std::cout << "damaged: the pack " << scan.problem << "\n";
  return intact && scan.problem.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 6 && std::string(argv[4]) == "--ini") {
    return mkmedium::BuildMedium(argv[2], argv[3], argv[5], std::cout);
  }
  if (command == "check" && argc >= 3) {
    std::map<std::string, std::string> values = {{"--ca", ""}};
    // Wrong options fall through to the usage text and exit status 2, which sets misuse apart from
    // a failed build or listing, where the status is 1.
    if (ParseOptions(argc, argv, 3, values)) {
      return mkmedium::ReportFindings(mkmedium::CheckMedium(argv[2], values["--ca"]), std::cout);
    }
  }
  if (command == "sign" && argc >= 3) return Sign(argc, argv);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "reference" && argc == 2) {
    std::cout << setup::BuildIniReference();
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
