// The default font that drawing contexts share, and the path it is loaded from.
#include "platform/gfx/font.h"

#include <mutex>

namespace nimbrel {

namespace {

std::mutex& DefaultFontMutex()
{
    static std::mutex m;
    return m;
}

std::string& DefaultPathStore()
{
    static std::string path = CFont::kDefaultPath;
    return path;
}

std::shared_ptr<CFont>& DefaultFontStore()
{
    static std::shared_ptr<CFont> font;
    return font;
}

}  // namespace

std::shared_ptr<CFont> DefaultFont()
{
    std::lock_guard lock(DefaultFontMutex());
    auto& font = DefaultFontStore();
    if (!font) font = std::make_shared<CFont>(DefaultPathStore());
    return font;
}

void SetDefaultFontPath(std::string path)
{
    std::lock_guard lock(DefaultFontMutex());
    if (path == DefaultPathStore()) return;
    DefaultPathStore() = std::move(path);
    DefaultFontStore().reset();
}

std::string DefaultFontPath()
{
    std::lock_guard lock(DefaultFontMutex());
    return DefaultPathStore();
}

}  // namespace nimbrel
