// zunpa-type "text": the text as Unicode key strokes to the focused window.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  for (const wchar_t* c = argv[1]; *c; ++c) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = *c;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    if (SendInput(2, keys, sizeof keys[0]) != 2) return 1;
    Sleep(30);
  }
  return 0;
}
