// nimbrel-host: the stand-in host as a program of its own, for systems where the nimbrel tool is
// not built (the Windows module). It is `nimbrel edit` alone: it loads the module file beside
// it (or --module FILE), answers the host's services from its arguments and opens the editor.
#include <iostream>
#include <string>
#include <vector>

namespace nimbrel::tool {
int RunEdit(const std::vector<std::string>& args);
extern const char* const kEditHelp;
}  // namespace nimbrel::tool

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << nimbrel::tool::kEditHelp;
            return 0;
        }
    return nimbrel::tool::RunEdit(args);
}
