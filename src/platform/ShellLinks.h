// The shell's link object (a .lnk file) as the setup uses it through COM: one object made per
// shortcut, its edit face (IShellLinkA) and its file face (IPersistFile) asked for separately,
// each of which may be missing. Results are HRESULTs, negative on failure. Destroying a face or
// the object releases the interface it stands for, so a caller keeps the system's release
// order by resetting them in that order.
//
// Texts are ANSI text as the A interface takes them; the file face takes UTF-16 paths, as
// IPersistFile does, which the caller converts with AnsiToWide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace setup {

using HResult = int32_t;
inline bool Failed(HResult result) {
  return result < 0;
}

// IShellLinkA of a link object.
class IShellLinkEdit {
 public:
  virtual ~IShellLinkEdit() = default;
  virtual HResult SetPath(const std::string& path) = 0;
  virtual HResult SetWorkingDirectory(const std::string& folder) = 0;
  virtual HResult SetDescription(const std::string& text) = 0;
  virtual HResult SetIconLocation(const std::string& path, int index) = 0;
  // The getters fill a buffer of capacity characters, as the calls do: at most capacity - 1
  // arrive. GetPath takes SLGP_ flags and asks for no find data.
  virtual HResult GetPath(size_t capacity, uint32_t flags, std::string* path) = 0;
  virtual HResult GetWorkingDirectory(size_t capacity, std::string* folder) = 0;
  virtual HResult GetDescription(size_t capacity, std::string* text) = 0;
  virtual HResult GetIconLocation(size_t capacity, std::string* path, int* index) = 0;
  // Resolve without a window; flags are SLR_ flags (the setup passes SLR_NO_UI).
  virtual HResult Resolve(uint32_t flags) = 0;
};

// IPersistFile of a link object.
class IShellLinkFile {
 public:
  virtual ~IShellLinkFile() = default;
  // Writes the link to path, replacing a file of that name.
  virtual HResult Save(const std::u16string& path, bool remember) = 0;
  // Reads the link at path into the object; mode is an STGM_ value.
  virtual HResult Load(const std::u16string& path, uint32_t mode) = 0;
};

// The object CoCreateInstance gives for the link class, asked for as IUnknown.
class IShellLinkObject {
 public:
  virtual ~IShellLinkObject() = default;
  // QueryInterface for IShellLinkA and for IPersistFile: null with the failure in *result
  // when the object has no such interface.
  virtual std::unique_ptr<IShellLinkEdit> QueryShellLink(HResult* result) = 0;
  virtual std::unique_ptr<IShellLinkFile> QueryPersistFile(HResult* result) = 0;
};

class IShellLinks {
 public:
  virtual ~IShellLinks() = default;
  // CoInitialize(null) and CoUninitialize on the calling thread; every Initialize, failed or
  // not, is matched by one Uninitialize, as the setup does.
  virtual HResult Initialize() = 0;
  virtual void Uninitialize() = 0;
  // CoCreateInstance of the shell link class, in process or local server, as IUnknown.
  virtual std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) = 0;
  // MultiByteToWideChar from the ANSI code page into a buffer of capacity UTF-16 units, the
  // terminator included: false, with *wide untouched, when the text does not fit.
  virtual bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) = 0;
};

// What a platform without the shell's link class gives: no object can be made (the class is
// not registered); COM itself initialises.
IShellLinks& UnavailableShellLinks();

}  // namespace setup
