/*
 * Turns a folder tree into numbered zip volumes with a matching Setup.ini. BuildMedium parses the
 * template, has Collect walk the tree into a list of Volume, one per folder, and passes each to
 * WriteVolume, which streams a pack through CZipSink into the zip. WriteIni lists the same volumes
 * in the same order, so the index in that vector decides both the Data number and the Dir entry.
 * Helpers report failure by throwing BuildError, which BuildMedium turns into a log line and
 * return value 1.
 */
#include "MediumBuilder.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "HostFiles.h"
#include "IniDocument.h"
#include "payload/PackFormat.h"
#include "setup/SetupIni.h"

namespace mkmedium {
namespace fs = std::filesystem;
namespace pack = setup::pack;

namespace {

// Size and time are read once, in Collect; the payload total and the record head then rely on the
// same size.
struct SourceFile {
  fs::path path;
  std::string name;
  uint64_t size = 0;
  uint32_t dateTime = 0;
};

// One folder and the files directly in it. An empty file list is valid and still takes a number on
// the medium.
struct Volume {
  std::string dir;  // relative to the installation folder, backslashes
  std::vector<SourceFile> files;
};

struct BuildError {
  std::string text;
};

std::tm LocalTm(std::time_t t) {
  std::tm tm = {};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

// Seconds are stored as they stand in five bits, so 32 to 59 cannot be held; they are stored
// as 31, the nearest time the word holds, and counted for the summary.
int clampedSeconds = 0;

uint32_t DateTimeOf(const fs::path& path) {
  // file_clock may have another epoch and resolution than system_clock, and to_time_t takes only
  // the latter's own time points, hence the two conversions.
  auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(path));
  std::tm tm = LocalTm(std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)));
  // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3; 45 seconds become
  // 31.
  setup::LocalTimeFields f{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                           tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 31)};
  if (tm.tm_sec > 31) ++clampedSeconds;
  uint32_t word = 0;
  if (!pack::EncodeDateTime(f, &word)) {
    throw BuildError{path.string() + ": its time (year " + std::to_string(f.year) +
                     ") is outside 1980 to 2107, which a pack cannot hold"};
  }
  return word;
}

// The folders of the tree, each before its children, files sorted by name.
void Collect(const fs::path& folder, const std::string& dir, std::vector<Volume>* volumes) {
  Volume volume{dir, {}};
  std::vector<fs::path> children;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes volume numbers and record order
  // repeatable.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    std::string name = p.filename().string();
    if (fs::is_directory(p)) {
      children.push_back(p);
      continue;
    }
    if (!fs::is_regular_file(p)) continue;
    if (name.size() >= pack::kNameCapacity) {
      throw BuildError{p.string() + ": the name has " + std::to_string(name.size()) +
                       " bytes; a pack holds at most 79"};
    }
    if (const char* reason = pack::UnsafeNameReason(name)) {
      throw BuildError{p.string() + ": " + reason};
    }
    uint64_t size = fs::file_size(p);
    // This bound is what makes the cast to int32_t in WriteVolume lossless.
    if (size > INT32_MAX) throw BuildError{p.string() + ": 2 GB or larger"};
    volume.files.push_back({p, name, size, DateTimeOf(p)});
  }
  // The installation folder itself is created by the destination page, so the root needs a
  // volume only for its own files.
  if (!dir.empty() || !volume.files.empty()) volumes->push_back(std::move(volume));
  // Recursion comes after the push so that a parent folder's volume precedes those of its
  // children.
  for (const fs::path& child : children) {
    std::string name = child.filename().string();
    std::string childDir = dir.empty() ? name : dir + "\\" + name;
    // The limit applies to the joined path: "bin" and "x64" make "bin\x64", 7 characters.
    if (childDir.size() > setup::ini::Disk1DirTarget.capacity - 1) {
      throw BuildError{child.string() + ": the folder path " + childDir + " has " +
                       std::to_string(childDir.size()) + " characters; [Disk1] Dir n holds " +
                       std::to_string(setup::ini::Disk1DirTarget.capacity - 1)};
    }
    if (const char* reason = pack::UnsafeNameReason(name)) {
      throw BuildError{child.string() + ": " + reason};
    }
    Collect(child, childDir, volumes);
  }
}

// Lets the pack writer fill the zip entry that is currently open; it borrows the handle and leaves
// closing to WriteVolume.
class CZipSink : public pack::IByteSink {
 public:
  explicit CZipSink(zipFile zip) : zip(zip) {}
  bool Write(const void* buffer, size_t size) override {
    return zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(size)) == ZIP_OK;
  }

 private:
  zipFile zip;
};

void WriteVolume(const fs::path& zipPath, const std::string& entryName, const Volume& volume) {
  zipFile zip = zipOpen64(zipPath.string().c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) throw BuildError{zipPath.string() + ": cannot be created"};
  // SOURCE_DATE_EPOCH, when set, stands for the time of the build, so that a medium built
  // twice from the same tree is the same byte for byte.
  std::time_t built = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0')
    built = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  std::tm now = LocalTm(built);
  zip_fileinfo info = {};
  info.tmz_date.tm_year = static_cast<uInt>(now.tm_year + 1900);
  // minizip wants the month counted from 0, unlike LocalTimeFields.
  info.tmz_date.tm_mon = static_cast<uInt>(now.tm_mon);
  info.tmz_date.tm_mday = static_cast<uInt>(now.tm_mday);
  info.tmz_date.tm_hour = static_cast<uInt>(now.tm_hour);
  info.tmz_date.tm_min = static_cast<uInt>(now.tm_min);
  info.tmz_date.tm_sec = static_cast<uInt>(now.tm_sec);
  info.external_fa = 0x20;  // archive: the unpacked pack keeps ordinary attributes
  bool ok = zipOpenNewFileInZip(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
  CZipSink sink(zip);
  pack::CPackWriter writer(sink);
  ok = ok && writer.WriteHeader();
  std::vector<char> buffer(64 * 1024);
  for (const SourceFile& f : volume.files) {
    if (!ok) break;
    ok = writer.WriteRecordHead(f.name, static_cast<int32_t>(f.size), f.dateTime);
    std::ifstream in(f.path, std::ios::binary);
    uint64_t left = f.size;
    while (ok && left > 0) {
      // Never asks for more than the size in the record head, so bytes added since are ignored,
      // while a file that shrank reaches got == 0 and stops the build. A 150000-byte file goes
      // through as 65536, 65536 and 18928.
      in.read(buffer.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, buffer.size())));
      size_t got = static_cast<size_t>(in.gcount());
      if (got == 0) throw BuildError{f.path.string() + ": changed size while being packed"};
      ok = writer.WriteData(buffer.data(), got);
      left -= got;
    }
  }
  // The close calls stand left of && so that they run even after an earlier write failed, and
  // their own errors count too.
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) throw BuildError{zipPath.string() + ": could not be written"};
}

std::string ReadText(const fs::path& path) {
  // Binary mode keeps the CRs, which Parse needs to choose the line ending.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError{path.string() + ": cannot be read"};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The template's lines with its [Disk1] sections replaced by ours, at the first one's place.
std::string WriteIni(const CIniDocument& tmpl, const std::vector<Volume>& volumes) {
  const std::string& nl = tmpl.LineEnd();
  // For the root and a folder bin this gives Number=2, File1=Data1, an empty Dir1, File2=Data2 and
  // Dir2=bin.
  std::string disk = "[Disk1]" + nl + "Number=" + std::to_string(volumes.size()) + nl;
  for (size_t i = 0; i < volumes.size(); ++i) {
    std::string n = std::to_string(i + 1);
    disk += "File" + n + "=Data" + n + nl + "Dir" + n + "=" + volumes[i].dir + nl;
  }
  std::vector<int> sectionStart;
  for (const IniSection& s : tmpl.Sections()) sectionStart.push_back(s.line);
  std::string out;
  bool written = false;
  bool skipping = false;
  const auto& lines = tmpl.Lines();
  size_t next = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    int number = static_cast<int>(i + 1);
    if (next < tmpl.Sections().size() && tmpl.Sections()[next].line == number) {
      // Dropping lasts until the next header of another name, comments included; further Disk1
      // sections vanish without a second copy of ours.
      skipping = CIniDocument::SameName(tmpl.Sections()[next].name, "Disk1");
      ++next;
      if (skipping && !written) {
        out += disk;
        written = true;
      }
    }
    if (!skipping) out += lines[i] + nl;
  }
  // Without a Disk1 section ours goes at the end, after a blank line unless the template was
  // empty.
  if (!written) out += (out.empty() ? "" : nl) + disk;
  return out;
}

}  // namespace

int BuildMedium(const fs::path& source, const fs::path& out, const fs::path& iniTemplate,
                std::ostream& log) {
  try {
    if (!fs::is_directory(source)) throw BuildError{source.string() + ": not a folder"};
    CIniDocument tmpl = CIniDocument::Parse(ReadText(iniTemplate));
    std::vector<Volume> volumes;
    // Names, sizes and times that a pack cannot hold are found here, before the output folder is
    // touched.
    Collect(source, "", &volumes);
    if (volumes.empty()) throw BuildError{source.string() + ": holds no file"};

    // The installation finishes when the bytes consumed reach the payload's size, which is
    // tested after each file: the last volume must therefore end with a file. When the last
    // folder is empty, the files of the last folder that has some move to one more volume.
    if (volumes.back().files.empty()) {
      // With a.txt in the root and an empty folder docs, the list root, docs becomes root (now
      // empty), docs, root (a.txt).
      auto last = std::find_if(volumes.rbegin(), volumes.rend(),
                               [](const Volume& v) { return !v.files.empty(); });
      if (last == volumes.rend()) throw BuildError{source.string() + ": holds no file"};
      // dir is copied because the emptied volume keeps its place and number; last is not used
      // after push_back, which may invalidate it.
      Volume moved{last->dir, std::move(last->files)};
      last->files.clear();
      volumes.push_back(std::move(moved));
    }

    // Counts the uncompressed bytes of all packs: per volume a header, per record the name and one
    // more byte, the size words and the data. 64 bits keep the sum from overflowing before it is
    // tested.
    uint64_t total = 0;
    for (const Volume& v : volumes) {
      total += pack::kHeaderSize;
      for (const SourceFile& f : v.files) total += f.name.size() + 1 + pack::kWordsSize + f.size;
    }
    if (total > INT32_MAX) throw BuildError{"the payload comes to 2 GB or more"};

    fs::create_directories(out);
    for (size_t i = 0; i < volumes.size(); ++i) {
      std::string n = std::to_string(i + 1);
      WriteVolume(out / ("Data" + n + ".zip"), "Data" + n + ".pak", volumes[i]);
      log << "Data" << n << ".zip: " << (volumes[i].dir.empty() ? "." : volumes[i].dir) << ", "
          << volumes[i].files.size() << " files\n";
    }
    std::ofstream ini(out / "Setup.ini", std::ios::binary);
    ini << WriteIni(tmpl, volumes);
    if (!ini) throw BuildError{(out / "Setup.ini").string() + ": could not be written"};

    unsigned long icons = tmpl.Number("Icon", "Number");
    // A missing count reads as 0, and a number without an ObjectIcon entry is passed over.
    for (unsigned long n = 1; n <= icons; ++n) {
      const IniValue* icon = tmpl.Find("Icon", "ObjectIcon" + std::to_string(n));
      if (icon == nullptr || icon->value.empty()) continue;
      // A bare template name such as "Setup.ini" has no parent path, so the current folder stands
      // in.
      auto found = FindNoCase(iniTemplate.parent_path().empty() ? "." : iniTemplate.parent_path(),
                              icon->value);
      if (!found) {
        throw BuildError{iniTemplate.string() + ":" + std::to_string(icon->line) +
                         ": the icon file " + icon->value + " is not beside the template"};
      }
      // The copy takes its spelling from the ini, even if the file beside the template differs in
      // case.
      fs::copy_file(*found, out / icon->value, fs::copy_options::overwrite_existing);
    }
    if (clampedSeconds > 0) {
      log << clampedSeconds << " files have seconds above 31 in their time; stored as 31\n";
    }
    log << volumes.size() << " volumes, payload " << total << " bytes\n";
    return 0;
  } catch (const BuildError& e) {
    log << "mkmedium: error: " << e.text << "\n";
  } catch (const fs::filesystem_error& e) {
    log << "mkmedium: error: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace mkmedium
