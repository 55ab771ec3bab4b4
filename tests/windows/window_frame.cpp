// window_frame: where Windows puts a program's window, frame included, on
// its screen: for tests/windows/screen_fit_test.sh, which builds it.
//
// Usage: window_frame.exe TITLE OUTPUT
// Waits up to a minute for a visible top-level window titled TITLE, then for
// its frame to stay put for a second, and writes to OUTPUT, in the screen's
// own pixels (this program is per-monitor DPI aware, as the programs are):
//   window LEFT TOP RIGHT BOTTOM   the window, frame included
//   work LEFT TOP RIGHT BOTTOM     the work area of its screen
//   dpi DPI                        the window's dots per inch
// Exit status: 0 written, 1 no such window, 2 a usage error.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) return 2;
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

    HWND window = nullptr;
    RECT frame{};
    RECT before{};
    int still = 0;
    for (int tick = 0; tick < 600 && still < 10; ++tick) {
        Sleep(100);
        window = FindWindowW(nullptr, arguments[1]);
        if (window == nullptr || !IsWindowVisible(window) || !GetWindowRect(window, &frame)) {
            still = 0;
            continue;
        }
        still = same(frame, before) ? still + 1 : 0;
        before = frame;
    }
    if (still < 10) return 1;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    // Written whole under another name first, so that OUTPUT, once there, is
    // complete.
    std::wstring partial = std::wstring(arguments[2]) + L".partial";
    FILE* output = _wfopen(partial.c_str(), L"wb");
    if (output == nullptr) return 2;
    std::fprintf(output, "window %ld %ld %ld %ld\nwork %ld %ld %ld %ld\ndpi %u\n", frame.left, frame.top, frame.right,
                 frame.bottom, monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom,
                 GetDpiForWindow(window));
    const bool written =
        std::fclose(output) == 0 && MoveFileExW(partial.c_str(), arguments[2], MOVEFILE_REPLACE_EXISTING);
    LocalFree(arguments);
    return written ? 0 : 2;
}
