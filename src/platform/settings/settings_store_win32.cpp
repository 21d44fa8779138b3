// SettingsStore on Windows: the folder under the user's application data folder, and the save
// through a temporary file made with exclusive creation, flushed with FlushFileBuffers and
// moved over the old file with MoveFileExW, so a reader sees the old values or the new ones.
#include "platform/settings/settings_store.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <system_error>

namespace nimbrel {

namespace {

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string ReasonText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0 && text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<size_t>(size > 0 ? size : 0));
        if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr, nullptr);
    }
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    if (out.empty()) out = "system error " + std::to_string(error);
    return out;
}

}  // namespace

// The user's roaming application data folder as the shell knows it, else %APPDATA% when that
// is an absolute path; then Orrimax\Nimbrel. Empty when neither is known.
std::filesystem::path SettingsStore::DefaultFolder()
{
    std::filesystem::path base;
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) && folder[0]) {
        base = folder;
    } else if (const wchar_t* env = _wgetenv(L"APPDATA"); env && *env && std::filesystem::path(env).is_absolute()) {
        base = env;
    }
    if (base.empty()) return {};
    return base / kCompany / kApplication;
}

bool SettingsStore::Save()
{
    if (InMemory()) {
        lastError_.clear();
        return true;
    }
    const std::string data = FileText();

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        lastError_ = "cannot create " + Utf8(folder_) + ": " + ec.message();
        return false;
    }
    static unsigned counter = 0;
    std::filesystem::path temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder_ / (std::string(kFileName) + ".tmp." + std::to_string(GetCurrentProcessId()) + "." +
                          std::to_string(++counter));
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
        if (h == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        lastError_ = "cannot write " + Utf8(temp) + ": " + ReasonText(error);
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == data.size() &&
              FlushFileBuffers(h);
    error = ok ? 0 : GetLastError();
    ok = CloseHandle(h) && ok;
    if (!ok) {
        lastError_ = "cannot write " + Utf8(temp) + ": " + ReasonText(error ? error : GetLastError());
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveFileExW(temp.c_str(), FilePath().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        lastError_ = "cannot replace " + Utf8(FilePath()) + ": " + ReasonText(GetLastError());
        DeleteFileW(temp.c_str());
        return false;
    }
    lastError_.clear();
    return true;
}

}  // namespace nimbrel
