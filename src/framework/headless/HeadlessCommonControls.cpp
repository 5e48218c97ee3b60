// The common controls of the headless back end: the progress bar and the animation control.
#include <algorithm>

#include "framework/headless/HeadlessControlProcs.h"

namespace setup::headless {

LResult ProgressProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam,
                     LParam lParam) {
  switch (message) {
    // The new limits come packed in lParam, the lower one in the low word and the upper one in the
    // high word; the old ones go back the same way.
    case win::kPbmSetRange: {
      const LResult previous =
          MakeLong(static_cast<uint16_t>(w.rangeMin), static_cast<uint16_t>(w.rangeMax));
      w.rangeMin = LoWord(static_cast<uintptr_t>(lParam));
      w.rangeMax = HiWord(static_cast<uintptr_t>(lParam));
      // std::clamp needs an upper bound that is not below the lower one, hence the max: a range of
      // 10 to 5 puts the position at 10.
      w.pos = std::clamp(w.pos, w.rangeMin, std::max(w.rangeMin, w.rangeMax));
      return previous;
    }
    case win::kPbmSetRange32: {
      // The old limits are cut to 16 bits each in the result, so an upper limit of 100000 reads as
      // 34464 here; the get-range message returns the full value.
      const LResult previous =
          MakeLong(static_cast<uint16_t>(w.rangeMin), static_cast<uint16_t>(w.rangeMax));
      w.rangeMin = static_cast<int>(static_cast<intptr_t>(wParam));
      w.rangeMax = static_cast<int>(lParam);
      w.pos = std::clamp(w.pos, w.rangeMin, std::max(w.rangeMin, w.rangeMax));
      return previous;
    }
    case win::kPbmGetRange:
      // A nonzero wParam asks for the lower limit, zero for the upper one.
      return wParam != 0 ? w.rangeMin : w.rangeMax;
    case win::kPbmSetPos: {
      const int previous = w.pos;
      w.pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), w.rangeMin,
                         std::max(w.rangeMin, w.rangeMax));
      impl.MarkPaint(w, false);
      return previous;
    }
    case win::kPbmDeltaPos: {
      const int previous = w.pos;
      // The amount is signed, so a negative one moves the bar back, though not below the lower
      // limit.
      w.pos = std::clamp(w.pos + static_cast<int>(static_cast<intptr_t>(wParam)), w.rangeMin,
                         std::max(w.rangeMin, w.rangeMax));
      return previous;
    }
    case win::kPbmSetStep: {
      const int previous = w.step;
      w.step = static_cast<int>(static_cast<intptr_t>(wParam));
      return previous;
    }
    case win::kPbmStepIt: {
      const int previous = w.pos;
      // The overshoot is kept when wrapping: in a range of 0 to 100, position 95 with step 10
      // reaches 105 and becomes 5.
      w.pos += w.step;
      // Past the end the bar starts again from the bottom, as the system's does.
      if (w.pos > w.rangeMax) w.pos = w.rangeMin + (w.pos - w.rangeMax);
      return previous;
    }
    case win::kPbmGetPos:
      return w.pos;
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

LResult AnimateProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::kAcmOpenA:
    case win::kAcmOpenW:
      // The current clip is dropped before the new one is looked up, so a failed open leaves the
      // control stopped and empty, and a later play request returns 0.
      w.playing = false;
      w.clipId = 0;
      if (lParam == 0) return 1;  // closes the clip
      // Only resource ids are accepted; a value above 0xFFFF would be a pointer to a name.
      if (lParam > 0xFFFF || !impl.resources.HasClip(static_cast<int>(lParam))) return 0;
      w.clipId = static_cast<int>(lParam);
      if ((w.style & win::kAcsAutoPlay) != 0) {
        w.playing = true;
        w.playFrom = 0;
        // As in the play message, -1 means up to the last frame and, for the repeat count, without
        // end.
        w.playTo = -1;
        w.playRepeat = -1;
      }
      return 1;
    case win::kAcmPlay:
      if (w.clipId == 0) return 0;
      w.playing = true;
      w.playRepeat = static_cast<int>(static_cast<intptr_t>(wParam));
      // The frame numbers are sign-extended from 16 bits, so 0xFFFF becomes the same -1 that
      // automatic play stores.
      w.playFrom = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
      w.playTo = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
      return 1;
    case win::kAcmStop:
      w.playing = false;
      return 1;
    case win::kAcmIsPlaying:
      return w.playing ? 1 : 0;
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
