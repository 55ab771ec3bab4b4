// path-entry: adds a folder to the user's PATH, or takes it out again, for
// the installer and its uninstaller. They run it from their temporary
// folder; it ships nowhere else.
//
//   path-entry add FOLDER      appends FOLDER to the user's PATH, unless an
//                              entry names it already
//   path-entry remove FOLDER   takes out the last entry that names FOLDER
//
// Exit status: 0 the PATH changed, 1 nothing to do (already there, or not
// there), 2 a usage or registry error.
//
// The installer's own strings hold 1,024 characters, and a PATH is often
// longer: the value is read, edited and written here whole, as UTF-16, and
// everything in it but the one entry is kept exactly, its order, its
// separators and its type (REG_EXPAND_SZ, so that %VARIABLES% in the other
// entries still expand) included. Programs started afterwards see the change;
// the running ones are told by WM_SETTINGCHANGE, as the system's own
// environment editor does.
//
// Statically linked: it runs before and after the program's DLLs are there.

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr wchar_t separator = L';';

// The value of HKCU\Environment\Path, and its type.
struct path_value {
    std::wstring text;
    DWORD type = REG_EXPAND_SZ;
    bool exists = false;
};

// An entry as Windows searches it: environment variables expanded, without
// the quotes a folder with a ';' needs, and without a trailing backslash.
std::wstring searched_form(std::wstring_view entry) {
    std::wstring text(entry);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    if (text.find(L'%') != std::wstring::npos) {
        const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring expanded(size, L'\0');
            const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
            if (written > 0 && written <= size) {
                expanded.resize(written - 1);
                text = std::move(expanded);
            }
        }
    }
    while (text.size() > 1 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    return text;
}

// Whether an entry names the folder, as the file system compares names
// (whatever their case, in every script).
bool names(std::wstring_view entry, std::wstring_view folder) {
    const std::wstring a = searched_form(entry);
    const std::wstring b = searched_form(folder);
    return !a.empty() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where the last entry that names the folder starts and ends, if one does.
std::optional<std::pair<std::size_t, std::size_t>> find_last(std::wstring_view path, std::wstring_view folder) {
    std::optional<std::pair<std::size_t, std::size_t>> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        if (end == std::wstring_view::npos) end = path.size();
        if (names(path.substr(start, end - start), folder)) found.emplace(start, end);
        start = end + 1;
    }
    return found;
}

// The PATH with the folder at its end. A PATH that ends with a separator
// keeps one at its end, so that taking the entry out gives it back as it was.
std::wstring with_entry(std::wstring_view path, std::wstring_view folder) {
    std::wstring result(path);
    if (result.empty()) return std::wstring(folder);
    if (result.back() == separator) return result.append(folder).append(1, separator);
    return result.append(1, separator).append(folder);
}

// The PATH without the entry from `start` to `end`, and without one of the
// separators around it: the one after it, or, for the last entry, the one
// before it. The inverse of with_entry.
std::wstring without_entry(std::wstring_view path, std::size_t start, std::size_t end) {
    std::wstring result(path);
    if (end < result.size()) return result.erase(start, end - start + 1);
    if (start > 0) return result.erase(start - 1);
    return result.erase(start);
}

class environment_key {
public:
    environment_key() {
        status = RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    }
    environment_key(const environment_key&) = delete;
    environment_key& operator=(const environment_key&) = delete;
    ~environment_key() {
        if (status == ERROR_SUCCESS) RegCloseKey(key);
    }

    bool opened() const { return status == ERROR_SUCCESS; }

    std::optional<path_value> read() const {
        path_value value;
        DWORD bytes = 0;
        LSTATUS result = RegQueryValueExW(key, L"Path", nullptr, &value.type, nullptr, &bytes);
        if (result == ERROR_FILE_NOT_FOUND) {
            value.type = REG_EXPAND_SZ;
            return value;
        }
        // The value may grow between the two calls: ask again until it fits.
        std::wstring buffer;
        while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
            DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
            result =
                RegQueryValueExW(key, L"Path", nullptr, &value.type, reinterpret_cast<BYTE*>(buffer.data()), &size);
            if (result == ERROR_SUCCESS) {
                buffer.resize(size / sizeof(wchar_t));
                break;
            }
            bytes = size;
        }
        if (result != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) return std::nullopt;
        // The stored text may or may not end with its terminating zero.
        while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
        value.text = std::move(buffer);
        value.exists = true;
        return value;
    }

    bool write(const path_value& value) const {
        if (value.text.empty()) return RegDeleteValueW(key, L"Path") == ERROR_SUCCESS;
        const auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key, L"Path", 0, value.type, reinterpret_cast<const BYTE*>(value.text.c_str()), bytes) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key = nullptr;
    LSTATUS status = ERROR_INVALID_HANDLE;
};

// Tells the running programs (Explorer above all, which starts the others)
// that the environment changed; one that does not answer within five seconds
// is not waited for.
void announce_change() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                        5000, nullptr);
}

enum exit_status : int { changed = 0, unchanged = 1, failed = 2 };

int run(std::wstring_view command, std::wstring_view folder) {
    if (folder.empty() || folder.find(separator) != std::wstring_view::npos) return failed;
    const environment_key key;
    if (!key.opened()) return failed;
    const std::optional<path_value> value = key.read();
    if (!value) return failed;
    path_value edited = *value;
    const auto entry = find_last(value->text, folder);
    if (command == L"add") {
        if (entry) return unchanged;
        edited.text = with_entry(value->text, folder);
    } else if (command == L"remove") {
        if (!entry) return unchanged;
        edited.text = without_entry(value->text, entry->first, entry->second);
    } else {
        return failed;
    }
    if (!key.write(edited)) return failed;
    announce_change();
    return changed;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return failed;
    const int status = count == 3 ? run(arguments[1], arguments[2]) : failed;
    LocalFree(arguments);
    return status;
}
