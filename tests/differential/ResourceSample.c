/* A program with many resources (icons, strings in two languages, a version, a named type)
   and a section after its resources, for the icon writer's differential test. It ends at once
   with its own exit code, read back from the extra section so that the section must load. */
#include <windows.h>

__attribute__((section(".extra"), used)) static const char extra[4096] = {42};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)previous;
  (void)commandLine;
  (void)show;
  /* The resources must be found after the update too. */
  if (LoadIconA(instance, MAKEINTRESOURCEA(128)) == NULL) return 1;
  if (FindResourceA(instance, "LICENSE", "TEXT") == NULL) return 2;
  return extra[0];
}
