/* A language library of the demo control software: the greeting in one language. Built as
   DemoRes.dll (English, installed by default) and DemoChs.dll (Chinese), which the setup copies
   over DemoRes.dll when Chinese is chosen. */
#include <windows.h>

__declspec(dllexport) const wchar_t* DemoGreeting(void) {
#ifdef DEMO_CHINESE
  /* "This is the demo control software of the Demo Programmer." and "Installed by the setup
     wizard from the demo medium." */
  return L"\x8FD9\x662F Demo Programmer \x7684\x6F14\x793A\x63A7\x5236\x8F6F\x4EF6\x3002\r\n\r\n"
         L"\x5B83\x7531\x5B89\x88C5\x5411\x5BFC\x4ECE\x6F14\x793A\x5A92\x4F53\x5B89\x88C5\x3002";
#else
  return L"This is the demo control software of the Demo Programmer.\r\n\r\n"
         L"It was installed from the demo medium by the setup wizard (English).";
#endif
}
