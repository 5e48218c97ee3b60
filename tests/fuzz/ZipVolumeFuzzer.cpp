// A payload volume of any bytes on the emulated machine's medium folder: measured and unpacked
// as the preparing dialog does, through the zip reader over the platform's files. The reader
// and the volumes raise their failures; those are the expected outcome of most inputs.
#include <cstdint>
#include <string>

#include "framework/Exceptions.h"
#include "payload/PayloadVolumes.h"
#include "setup/SetupState.h"
#include "tests/fuzz/FuzzMachine.h"

namespace {

using namespace setup;

class CNoProgress : public IUnpackProgress {
 public:
  void SetProgressPos(int) override {}
  void SetStatusText(const std::string&) override {}
};

const char kSetupIni[] = "[Disk1]\r\nNumber=1\r\nFile1=vol\r\n";

// Deflate expands up to a thousandfold; a volume that says it holds more is measured but not
// unpacked, since the unpacking loop is the same for every size and the disk time is not.
constexpr int32_t kUnpackLimit = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CFuzzMachine& machine = fuzz::CFuzzMachine::Get();
  static const bool once = [&] {
    machine.WriteFile("C:\\Medium\\Setup.ini", reinterpret_cast<const uint8_t*>(kSetupIni),
                      sizeof kSetupIni - 1);
    return true;
  }();
  (void)once;
  machine.WriteFile("C:\\Medium\\vol.zip", data, size);
  ResetState();
  State().setupDir = "C:\\Medium";
  State().iniPath = "C:\\Medium\\Setup.ini";
  CNoProgress progress;
  CPayloadVolumes volumes(State(), progress);
  try {
    volumes.MeasureVolumes();
    if (State().payloadTotal <= kUnpackLimit) volumes.UnpackVolumes();
  } catch (const CException&) {
    // A damaged volume: the dialog shows the message and the setup ends.
  }
  for (const std::string& name : State().packNames) {
    Os().Files().DeleteFile(State().tempDir + name);
  }
  return 0;
}
