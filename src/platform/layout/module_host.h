// CModuleHost: loads a plug-in module file as the animation program does and keeps it for the
// host's session: the file by path (dlopen, or LoadLibrary on Windows), its descriptor checked
// (the handshake value, the version and the machine), its startup called, its server found by
// class and name; then activations with the host's global function, and at the end shutdown
// and unload. Every refusal says what was wrong with which file.
#pragma once

#include <string>

#include "host_api/module_interface.h"

namespace nimbrel {

class CModuleHost {
public:
    CModuleHost() = default;
    ~CModuleHost();  // Unload
    CModuleHost(const CModuleHost&) = delete;
    CModuleHost& operator=(const CModuleHost&) = delete;

    // Loads the file, checks its descriptor, calls its startup and finds the server of the
    // class and name. False with the reason in `error` (nothing stays loaded then).
    bool Load(const std::string& path, const char* serverClass, const char* serverName, std::string& error);
    bool Loaded() const { return library_ != nullptr; }

    // Calls the server's activation with the global function; its result (NB_AFUNC_OK, or
    // NB_AFUNC_BADVERSION for a version the module does not take). -1 without a module.
    int Activate(HostGlobalFunc global, long version = NB_ACTIVATION_VERSION);

    // The module's message and idle hooks (null when it exports none).
    FilterMessageFunc Filter() const { return filter_; }
    ProcessIdleFunc Idle() const { return idle_; }
    const ModuleDescriptor* Descriptor() const { return descriptor_; }

    // Calls the module's shutdown with its server data, then unloads the file.
    void Unload();

private:
    void* library_ = nullptr;
    const ModuleDescriptor* descriptor_ = nullptr;
    const ServerRecord* server_ = nullptr;
    void* serverData_ = nullptr;
    FilterMessageFunc filter_ = nullptr;
    ProcessIdleFunc idle_ = nullptr;
};

// The module file of the running program: "nimbrel.p" in the program's own folder (a build
// tree), else in the installed module folder beside it (<prefix>/lib/nimbrel/ for a program
// in <prefix>/bin/).
std::string ModuleBesideProgram();

}  // namespace nimbrel
