// Resource update of a program file, as BeginUpdateResourceA, UpdateResourceA and
// EndUpdateResourceA do it: an update is begun on a program file keeping all its resources,
// resources are added or replaced by type, number and language, and the update is ended by
// writing the changes into the file or discarding them. Nothing reaches the file before the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace setup {

// One update in progress. Destroying it without End discards the changes.
class IResourceUpdate {
 public:
  virtual ~IResourceUpdate() = default;
  // UpdateResourceA with a numbered type and name: adds the resource, or replaces the one of the
  // same type, number and language. False when the update no longer takes changes.
  virtual bool Update(uint16_t type, uint16_t number, uint16_t language,
                      const std::string& data) = 0;
  // EndUpdateResourceA: with discard false writes the changes into the program file, which
  // then holds every resource it had besides the updated ones and still loads. The update is
  // over whatever the result; a failed end leaves the file as it was.
  virtual bool End(bool discard) = 0;
};

class IResourceUpdates {
 public:
  virtual ~IResourceUpdates() = default;
  // BeginUpdateResourceA(path, FALSE): null when the file cannot be opened for writing or is
  // not a program file whose resources can be read.
  virtual std::unique_ptr<IResourceUpdate> Begin(const std::string& programPath) = 0;
};

// What a platform without the service gives: no update can be begun.
IResourceUpdates& NoResourceUpdates();

}  // namespace setup
