// Clipboard: where Cut and Copy put text and Paste takes it from. MemoryClipboard keeps it in
// the process (tests, and the context's default); a display backend gives the desktop's own.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    std::string GetText() const override { return text_; }
    void SetText(std::string_view text) override { text_.assign(text); }

private:
    std::string text_;
};

}  // namespace nimbrel
