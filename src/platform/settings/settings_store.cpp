// SettingsStore: file format, loading and atomic saving.
//
// The file is UTF-8 text with LF line ends: a comment line, then one "name=value" line per
// value, sorted by name. In names and values a backslash, '=' and every control character are
// escaped (\\, \=, \n, \r, \t, \xHH), so any text round-trips and every value is one line.
#include "platform/settings/settings_store.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace nimbrel {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position of the first '=' that is not escaped, or npos.
size_t FindSeparator(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            return i;
        }
    }
    return std::string::npos;
}

#ifndef _WIN32
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

#endif

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder))
{
    Reload();
}

// The Windows forms of DefaultFolder and Save are in settings_store_win32.cpp.
#ifndef _WIN32
std::filesystem::path SettingsStore::DefaultFolder()
{
    // A relative XDG_CONFIG_HOME is invalid by the convention and ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::filesystem::path(config) / kCompany / kApplication;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".config" / kCompany / kApplication;
}
#endif

std::string SettingsStore::Get(std::string_view name) const
{
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

bool SettingsStore::Has(std::string_view name) const
{
    return values_.find(name) != values_.end();
}

bool SettingsStore::Set(std::string_view name, std::string_view value)
{
    auto it = values_.find(name);
    if (it == values_.end())
        values_.emplace(std::string(name), std::string(value));
    else
        it->second.assign(value);
    return Save();
}

std::string SettingsStore::Escape(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string SettingsStore::Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            } else {
                out += 'x';
            }
            break;
        default: out += e;  // "\\", "\=" and unknown escapes stand for the character itself
        }
    }
    return out;
}

bool SettingsStore::Reload()
{
    if (InMemory()) return true;
    values_.clear();
    const std::filesystem::path file = FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        lastError_.clear();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        lastError_ = "cannot read " + file.string();
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = FindSeparator(line);
        if (eq == std::string::npos) continue;
        values_[Unescape(std::string_view(line).substr(0, eq))] = Unescape(std::string_view(line).substr(eq + 1));
    }
    lastError_.clear();
    return true;
}

std::string SettingsStore::FileText() const
{
    std::ostringstream text;
    text << "# " << kCompany << ' ' << kApplication << " settings\n";
    for (const auto& [name, value] : values_) text << Escape(name) << '=' << Escape(value) << '\n';
    return text.str();
}

#ifndef _WIN32
// Writes a temporary file beside the real one, flushes it to disk and renames it over the
// old file, so a reader sees either the old values or the new ones, never a partial file.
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
        lastError_ = "cannot create " + folder_.string() + ": " + ec.message();
        return false;
    }
    // Made afresh and never through a link: a name planted where the temporary goes (a link
    // to another file) is passed over, not truncated.
    static unsigned counter = 0;
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder_ / (std::string(kFileName) + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        lastError_ = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        lastError_ = "cannot write " + temp.string() + ": " + std::strerror(written ? errno : writeErrno);
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, FilePath(), ec);
    if (ec) {
        lastError_ = "cannot replace " + FilePath().string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    lastError_.clear();
    return true;
}

#endif

}  // namespace nimbrel
