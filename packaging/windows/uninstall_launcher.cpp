// Uninstall.exe, as the installer puts it in the install folder: runs the
// uninstaller proper (Uninstall.dat beside it, written by the installer) and
// waits for it, so that whoever runs Uninstall.exe, a deployment script
// through QuietUninstallString above all, gets control back only once the
// uninstall is done and the folder is gone.
//
// A program cannot delete its own file while it runs, and the uninstaller
// keeps its own open; it could only run from a copy and return at once,
// leaving the work to that copy. This launcher instead moves its own file
// into a folder of its own under %TEMP% (a running program's file can be
// moved), runs a copy of the uninstaller from there in place of the install
// folder ("_?=FOLDER", as the uninstaller takes it), waits for it and exits
// with its exit status. What stays in %TEMP% is this launcher's file, as
// an uninstaller's copy of itself stays there; the system's clean-up of
// temporary files removes it.
//
// Usage: Uninstall.exe [/S]   (the arguments go to the uninstaller)
// Exit status: the uninstaller's, or 2 where it cannot be run.
//
// Statically linked: it runs where no DLL of the program is.

#include <windows.h>

#include <string>
#include <string_view>

namespace {

constexpr int cannot_run = 2;

// The full path of this program's file, however long.
std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring folder_of(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash));
}

// The arguments this program was given, as one string, without the program's
// own name and without a "_?=" that a caller meant for the uninstaller
// itself (this program gives it the right one).
std::wstring passed_arguments() {
    std::wstring_view line = GetCommandLineW();
    // The program's name: up to the closing quote, or to the first space.
    if (!line.empty() && line.front() == L'"') {
        const std::size_t quote = line.find(L'"', 1);
        line = quote == std::wstring_view::npos ? std::wstring_view() : line.substr(quote + 1);
    } else {
        const std::size_t space = line.find_first_of(L" \t");
        line = space == std::wstring_view::npos ? std::wstring_view() : line.substr(space);
    }
    const std::size_t own_folder = line.find(L" _?=");
    if (own_folder != std::wstring_view::npos) line = line.substr(0, own_folder);
    return std::wstring(line);
}

// A new folder under %TEMP%, named after this process.
std::wstring make_temporary_folder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return {};
    const std::wstring base =
        std::wstring(temp, length) + L"Quillthorn-uninstall-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring folder = base + (attempt == 0 ? L"" : L"-" + std::to_wstring(attempt));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

int run(const std::wstring& install_folder, const std::wstring& temporary) {
    const std::wstring copy = temporary + L"\\Uninstall.exe";
    if (!CopyFileW((install_folder + L"\\Uninstall.dat").c_str(), copy.c_str(), TRUE)) return cannot_run;
    // The uninstaller takes its folder last and unquoted, even with spaces.
    std::wstring command = L"\"" + copy + L"\"" + passed_arguments() + L" _?=" + install_folder;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, temporary.c_str(), &startup,
                        &process))
        return cannot_run;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = cannot_run;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    // The copy's file is free once its process has gone; the system may
    // hold it a moment longer.
    for (int attempt = 0; attempt < 50 && !DeleteFileW(copy.c_str()); ++attempt) Sleep(100);
    return static_cast<int>(status);
}

}  // namespace

int main() {
    const std::wstring self = own_path();
    const std::wstring install_folder = folder_of(self);
    const std::wstring temporary = make_temporary_folder();
    if (self.empty() || install_folder.empty() || temporary.empty()) return cannot_run;
    // Out of the install folder, so that the uninstaller can remove it; where
    // %TEMP% is on another drive the file cannot move, and the uninstaller
    // leaves it (and the folder) to go when Windows next starts.
    const std::wstring moved = temporary + L"\\launcher.exe";
    const bool out_of_the_way = MoveFileExW(self.c_str(), moved.c_str(), 0) != 0;
    const int status = run(install_folder, temporary);
    // Not run, cancelled, or failed with Quillthorn still installed: back in
    // place, for the installed programs' entry to run again.
    const bool still_installed =
        GetFileAttributesW((install_folder + L"\\Uninstall.dat").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (out_of_the_way && (status == cannot_run || still_installed) && MoveFileExW(moved.c_str(), self.c_str(), 0))
        RemoveDirectoryW(temporary.c_str());
    return status;
}
