// Loading a module file, checking its descriptor, and its startup, activation and shutdown.
#include "platform/layout/module_host.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace nimbrel {

namespace {

// A module lists its servers up to an empty record; a list that runs on past this many is
// taken as damaged rather than read without end.
constexpr int kMaxServers = 256;

std::string Hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

#if defined(_WIN32)
std::string SystemReason(DWORD code)
{
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

void* OpenLibrary(const std::string& path, std::string& reason)
{
    HMODULE h = LoadLibraryW(std::filesystem::path(path).wstring().c_str());
    if (!h) reason = SystemReason(GetLastError());
    return reinterpret_cast<void*>(h);
}

void* FindSymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(reinterpret_cast<HMODULE>(library)); }
#else
void* OpenLibrary(const std::string& path, std::string& reason)
{
    // A name without a slash would be searched for along the library path; the host loads the
    // file it was given.
    std::string file = path;
    if (file.find('/') == std::string::npos) file = "./" + file;
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        reason = e ? e : "unknown reason";
    }
    return h;
}

void* FindSymbol(void* library, const char* name)
{
    dlerror();
    return dlsym(library, name);
}

void CloseLibrary(void* library) { dlclose(library); }
#endif

}  // namespace

CModuleHost::~CModuleHost() { Unload(); }

bool CModuleHost::Load(const std::string& path, const char* serverClass, const char* serverName, std::string& error)
{
    Unload();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "the module '" + path + "' does not exist";
        return false;
    }
    std::string reason;
    void* library = OpenLibrary(path, reason);
    if (!library) {
        error = "the module '" + path + "' cannot be loaded: " + reason;
        return false;
    }
    const auto fail = [&](const std::string& what) {
        error = "the module '" + path + "' " + what;
        CloseLibrary(library);
        return false;
    };
    const auto* descriptor = static_cast<const ModuleDescriptor*>(FindSymbol(library, NB_MODULE_DESCRIPTOR_SYMBOL));
    if (!descriptor) return fail("exports no " NB_MODULE_DESCRIPTOR_SYMBOL "; it is not a plug-in module");
    if (descriptor->sysSync != NB_MOD_SYSSYNC)
        return fail("has the handshake value " + Hex(descriptor->sysSync) + ", not " + Hex(NB_MOD_SYSSYNC) +
                    "; it is not a module for this host");
    if (descriptor->sysVersion != NB_MOD_SYSVERSION)
        return fail("is of module version " + std::to_string(descriptor->sysVersion) + "; this host loads version " +
                    std::to_string(NB_MOD_SYSVERSION));
    if (descriptor->sysMachine != NB_MOD_SYSMACHINE)
        return fail("is for machine " + Hex(descriptor->sysMachine) + ", not " + Hex(NB_MOD_SYSMACHINE));
    if (!descriptor->serverDefs) return fail("lists no servers");

    const ServerRecord* server = nullptr;
    int n = 0;
    for (const ServerRecord* r = descriptor->serverDefs; r->className; ++r) {
        if (++n > kMaxServers) return fail("has a server list without an end");
        if (r->name && std::strcmp(r->className, serverClass) == 0 && std::strcmp(r->name, serverName) == 0) {
            server = r;
            break;
        }
    }
    if (!server || !server->activate)
        return fail(std::string("has no server of class \"") + serverClass + "\" named \"" + serverName + "\"");

    void* serverData = descriptor->startup ? descriptor->startup() : nullptr;
    if (descriptor->startup && !serverData) return fail("failed to start up");

    library_ = library;
    descriptor_ = descriptor;
    server_ = server;
    serverData_ = serverData;
    filter_ = reinterpret_cast<FilterMessageFunc>(FindSymbol(library, NB_MODULE_FILTER_SYMBOL));
    idle_ = reinterpret_cast<ProcessIdleFunc>(FindSymbol(library, NB_MODULE_IDLE_SYMBOL));
    return true;
}

int CModuleHost::Activate(HostGlobalFunc global, long version)
{
    if (!server_) return -1;
    return server_->activate(version, global, nullptr, serverData_);
}

void CModuleHost::Unload()
{
    if (!library_) return;
    if (descriptor_->shutdown) descriptor_->shutdown(serverData_);
    CloseLibrary(library_);
    library_ = nullptr;
    descriptor_ = nullptr;
    server_ = nullptr;
    serverData_ = nullptr;
    filter_ = nullptr;
    idle_ = nullptr;
}

std::string ModuleBesideProgram()
{
    namespace fs = std::filesystem;
    fs::path program;
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n > 0 && n < std::size(buffer)) program = fs::path(std::wstring(buffer, n));
#else
    std::error_code ec;
    program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) program.clear();
#endif
    if (program.empty()) return "nimbrel.p";
    const fs::path beside = program.parent_path() / "nimbrel.p";
#ifdef NIMBREL_MODULE_FROM_BIN
    std::error_code missing;
    if (!fs::exists(beside, missing)) {
        const fs::path installed = (program.parent_path() / NIMBREL_MODULE_FROM_BIN / "nimbrel.p").lexically_normal();
        if (fs::exists(installed, missing)) return installed.string();
    }
#endif
    return beside.string();
}

}  // namespace nimbrel
