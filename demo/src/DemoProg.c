/* The demo control software: one window that says what it is. Its greeting comes from the
   language library DemoRes.dll beside it (the setup replaces it with the chosen language's
   library), and is the built-in English one when the library is missing. */
#include <windows.h>

typedef const wchar_t* (*GreetingProc)(void);

/* Looks the greeting up again on every call, so at each repaint. The library stays loaded because
   the returned text may lie inside it and must outlive this function; the built-in text is static
   for the same reason. */
static const wchar_t* Greeting(void) {
  static const wchar_t builtIn[] =
      L"This is the demo control software of the Demo Programmer.\r\n\r\n"
      L"It was installed from the demo medium by the setup wizard.";
  HMODULE library = LoadLibraryW(L"DemoRes.dll");
  if (library != NULL) {
    /* The export is found by its plain C name, which must match the library's spelling exactly; a
       library without it falls through to the built-in text. */
    GreetingProc proc = (GreetingProc)(void*)GetProcAddress(library, "DemoGreeting");
    if (proc != NULL) return proc();
  }
  return builtIn;
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      RECT area;
      HDC dc = BeginPaint(window, &paint);
      GetClientRect(window, &area);
      /* Negative amounts shrink the rectangle on all sides: a 400 x 150 area becomes 16..384 by
         16..134. */
      InflateRect(&area, -16, -16);
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, Greeting(), -1, &area, DT_LEFT | DT_WORDBREAK);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  WNDCLASSW windowClass = {0};
  HWND window;
  MSG message;
  (void)previous;
  (void)commandLine;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  /* A system colour given as a class brush is raised by one, so that zero can mean no brush. */
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"DemoProgWindow";
  if (!RegisterClassW(&windowClass)) return 1;
  window = CreateWindowW(L"DemoProgWindow", L"Demo Programmer - demo control software",
                         WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 200, NULL, NULL,
                         instance, NULL);
  if (window == NULL) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  /* Zero means WM_QUIT, posted when the window is destroyed; -1 is an error and must end the loop
     too. */
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return (int)message.wParam;
}
