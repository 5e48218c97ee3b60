// System facts, the thread locale and a virtual clock for an emulated machine. Sleeping moves
// the clock instead of waiting; the headless window framework may hook in to run its timers.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/Platform.h"
#include "platform/emulated/FileStore.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedSystem : public ISystem {
 public:
  CEmulatedSystem(const MachineFacts& facts, CFileStore& clock)
      : facts(facts), clock(clock), locale(facts.threadLocale) {}
  // Puts the host's own time zone back if a conversion of this machine changed it.
  ~CEmulatedSystem() override;
  CEmulatedSystem(const CEmulatedSystem&) = delete;
  CEmulatedSystem& operator=(const CEmulatedSystem&) = delete;

  uint16_t ProcessorArchitecture() override;
  uint32_t PlatformId() override { return facts.platformId; }
  bool SetThreadLocale(uint32_t lcid) override;
  uint32_t ThreadLocale() override { return locale.load(); }
  void Sleep(uint32_t milliseconds) override;
  FileTime CurrentTime() override { return clock.Now(); }
  // The C runtime's conversion of local fields under the machine's time zone, daylight
  // saving decided for that date; times before 1970 or after 3000 are refused as there.
  bool LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) override;
  // With the bias in force at the current time, as LocalFileTimeToFileTime uses it.
  bool DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) override;

  // Called after the clock has moved by a Sleep, with its length.
  void SetSleepHook(std::function<void(uint32_t)> hook) { sleepHook = std::move(hook); }

 private:
  const MachineFacts& facts;
  CFileStore& clock;
  std::atomic<uint32_t> locale;
  std::function<void(uint32_t)> sleepHook;
};

}  // namespace setup::emulated
