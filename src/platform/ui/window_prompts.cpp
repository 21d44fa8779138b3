// The prompts as dialogs of the framework: message boxes sized to their text, and the file
// dialog with its folder and file lists.
#include "platform/ui/window_prompts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/gfx/font.h"
#include "platform/ui/button.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

namespace fs = std::filesystem;

MessageIcon IconFor(std::string_view caption, MessageButtons buttons)
{
    std::string lower(caption);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("error") != std::string::npos) return MessageIcon::kError;
    if (lower.find("warning") != std::string::npos) return MessageIcon::kWarning;
    if (buttons != MessageButtons::kOk) return MessageIcon::kQuestion;
    return MessageIcon::kInformation;
}

namespace {

constexpr int kIdIcon = 1111;

// ---- the message box's icon ----

// Draws the icon into `r` (a square): a round sign, or a triangle for warnings.
void DrawMessageIcon(CDeviceContext& dc, const Rect& r, MessageIcon icon)
{
    const int size = std::min(r.Width(), r.Height());
    const double c = (size - 1) / 2.0;
    const double radius = size / 2.0 - 0.5;
    const Colour fill = icon == MessageIcon::kError     ? MakeRGB(255, 0, 0)
                        : icon == MessageIcon::kWarning ? MakeRGB(255, 255, 0)
                                                        : MakeRGB(255, 255, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool inside, edge;
            if (icon == MessageIcon::kWarning) {
                // A triangle standing on its base: the half width grows with the row.
                const double half = (y + 1) * 0.5 + 0.5;
                const double d = std::abs(x - c);
                inside = d <= half && y >= 1;
                edge = inside && (d > half - 1.5 || y >= size - 2);
            } else {
                const double d = std::hypot(x - c, y - c);
                inside = d <= radius;
                edge = inside && d > radius - 1.5;
            }
            if (inside) dc.SetPixel(r.left + x, r.top + y, edge ? classic::kText : fill);
        }
    }
    // The sign's mark, on a grid of eighths of the icon.
    const int u = std::max(size / 8, 1);
    const int cx = r.left + size / 2;
    const auto box = [&](int x0, int y0, int x1, int y1, Colour colour) {
        dc.FillRect({x0, y0, x1, y1}, CBrush(colour));
    };
    switch (icon) {
    case MessageIcon::kInformation:
        box(cx - u / 2 - 1, r.top + 2 * u, cx + u / 2 + 1, r.top + 3 * u, MakeRGB(0, 0, 255));
        box(cx - u / 2 - 1, r.top + 3 * u + u / 2, cx + u / 2 + 1, r.top + 6 * u + u / 2, MakeRGB(0, 0, 255));
        break;
    case MessageIcon::kQuestion:
        box(cx - 2 * u, r.top + 2 * u, cx + 2 * u, r.top + 2 * u + u, MakeRGB(0, 0, 255));
        box(cx + u, r.top + 2 * u, cx + 2 * u, r.top + 4 * u, MakeRGB(0, 0, 255));
        box(cx - u / 2, r.top + 4 * u - u / 2, cx + 2 * u, r.top + 4 * u + u / 2, MakeRGB(0, 0, 255));
        box(cx - u / 2, r.top + 4 * u, cx + u / 2 + 1, r.top + 5 * u, MakeRGB(0, 0, 255));
        box(cx - u / 2, r.top + 5 * u + u / 2, cx + u / 2 + 1, r.top + 6 * u + u / 2, MakeRGB(0, 0, 255));
        break;
    case MessageIcon::kWarning:
        box(cx - u / 2, r.top + 3 * u, cx + u / 2 + 1, r.top + 5 * u + u / 2, classic::kText);
        box(cx - u / 2, r.top + 6 * u, cx + u / 2 + 1, r.top + 7 * u, classic::kText);
        break;
    case MessageIcon::kError:
        // Two strokes, each u / 2 either side of the diagonals, over the middle half.
        for (int i = size / 4; i < size - size / 4; ++i) {
            const int w = u / 2;
            box(r.left + i - w, r.top + i - w / 2, r.left + i + w + 1, r.top + i + w / 2 + 1, classic::kHighlight);
            box(r.left + size - 1 - i - w, r.top + i - w / 2, r.left + size - i + w, r.top + i + w / 2 + 1,
                classic::kHighlight);
        }
        break;
    }
}

class CMessageIconWnd : public CWnd {
public:
    explicit CMessageIconWnd(MessageIcon icon) : icon_(icon) {}
    bool IsHitTestable() const override { return false; }
    void OnPaint(CDeviceContext& dc) override { DrawMessageIcon(dc, GetClientRect(), icon_); }

private:
    MessageIcon icon_;
};

// The run-time template of a message box, built before the dialog that refers to it.
struct MessageBoxLayout {
    std::string caption;
    std::string text;
    std::vector<ControlTemplate> controls;
    DialogTemplate tmpl{0, nullptr, 0, 0, 0, {}};
};

class CMessageBoxDialog : private MessageBoxLayout, public CDialog {
public:
    CMessageBoxDialog(CUiContext& ctx, std::string_view text, std::string_view caption, MessageButtons buttons,
                      CWnd* owner)
        : MessageBoxLayout(Layout(ctx, text, caption, buttons)), CDialog(MessageBoxLayout::tmpl, owner),
          buttons_(buttons), icon_(IconFor(caption, buttons))
    {
        // The strings have reached their place in this object; the template points at them.
        MessageBoxLayout& l = *this;
        l.controls[1].text = l.text.c_str();
        l.tmpl.caption = l.caption.c_str();
        l.tmpl.controls = l.controls;
    }

protected:
    bool OnInitDialog() override
    {
        icon_wnd_.SubclassDlgItem(kIdIcon, *this);
        return true;
    }
    bool OnCommand(int id, int code) override
    {
        if (code != kNotifyClicked) return false;
        if (id == kIdOk || id == kIdCancel || id == kIdYes || id == kIdNo) {
            EndDialog(id);
            return true;
        }
        return false;
    }
    void OnEscapeKey() override
    {
        // A Yes/No question has no way to decline by Escape: it must be answered.
        if (buttons_ == MessageButtons::kOk) EndDialog(kIdOk);
        else if (buttons_ == MessageButtons::kOkCancel || buttons_ == MessageButtons::kYesNoCancel) EndDialog(kIdCancel);
    }
    void OnClose() override { OnEscapeKey(); }

private:
    static MessageBoxLayout Layout(CUiContext& ctx, std::string_view text, std::string_view caption,
                                   MessageButtons buttons)
    {
        MessageBoxLayout l;
        l.caption.assign(caption);
        l.text.assign(text);
        const int scale = ctx.DialogScale();
        // Lines broken at blanks to at most about 60 average characters.
        const int maxWidth = 60 * kAverageCharWidth * scale;
        int widest = 0, lines = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = l.text.find('\n', start);
            const std::string para = l.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            std::string line;
            std::size_t i = 0;
            do {
                std::size_t j = para.find(' ', i);
                if (j == std::string::npos) j = para.size();
                const std::string word = para.substr(i, j - i);
                const std::string trial = line.empty() ? word : line + " " + word;
                if (!line.empty() && ctx.TextWidth(trial) > maxWidth) {
                    widest = std::max(widest, ctx.TextWidth(line));
                    ++lines;
                    line = word;
                } else {
                    line = trial;
                }
                i = j + 1;
            } while (i <= para.size());
            widest = std::max(widest, ctx.TextWidth(line));
            ++lines;
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // Some slack: the painter's font may measure a little wider than the context.
        const int textCx = PixelsToDluX(widest, scale) + 6;
        const int textCy = lines * 8 + 2;
        const int iconCx = PixelsToDluX(32 * scale, scale), iconCy = PixelsToDluY(32 * scale, scale);
        const int textX = 7 + iconCx + 8;
        const int contentBottom = 7 + std::max(textCy, iconCy);
        const int buttonCount = buttons == MessageButtons::kOk ? 1 : buttons == MessageButtons::kYesNoCancel ? 3 : 2;
        const int buttonsCx = buttonCount * 50 + (buttonCount - 1) * 6;
        const int cx = std::max(textX + textCx + 7, buttonsCx + 14);
        const int buttonY = contentBottom + 8;
        const int cy = buttonY + 14 + 7;
        const int textY = 7 + std::max(0, (iconCy - textCy) / 2);
        l.controls.push_back({kIdIcon, ControlKind::kStatic, "", 7, 7, iconCx, iconCy, 0});
        l.controls.push_back({CWindowPrompts::kIdMessageText, ControlKind::kStatic, l.text.c_str(), textX, textY, textCx,
                              textCy, 0});
        int x = (cx - buttonsCx) / 2;
        const auto button = [&](int id, const char* label, bool def) {
            l.controls.push_back({id, ControlKind::kPushButton, label, x, buttonY, 50, 14,
                                  def ? std::uint32_t{kStyleDefault} : 0u});
            x += 56;
        };
        l.tmpl = DialogTemplate{0, nullptr, cx, cy, kDialogNoCloseBox, {}};
        switch (buttons) {
        case MessageButtons::kOk: button(kIdOk, "OK", true); break;
        case MessageButtons::kOkCancel:
            button(kIdOk, "OK", true);
            button(kIdCancel, "Cancel", false);
            break;
        case MessageButtons::kYesNo:
            button(kIdYes, "Yes", true);
            button(kIdNo, "No", false);
            break;
        case MessageButtons::kYesNoCancel:
            button(kIdYes, "Yes", true);
            button(kIdNo, "No", false);
            button(kIdCancel, "Cancel", false);
            break;
        }
        return l;
    }

    MessageButtons buttons_;
    MessageIcon icon_;
    CMessageIconWnd icon_wnd_{icon_};

};

// ---- the file dialog ----

constexpr ControlTemplate kFileDialogControls[] = {
    {kIdStatic, ControlKind::kStatic, "Look in:", 7, 9, 36, 9, 0},
    {CWindowPrompts::kIdFolderText, ControlKind::kStatic, "", 45, 7, 208, 12, kStyleSunken},
    {kIdStatic, ControlKind::kStatic, "Folders:", 7, 24, 60, 9, 0},
    {CWindowPrompts::kIdFolders, ControlKind::kListBox, "", 7, 34, 100, 104, kStyleSorted},
    {kIdStatic, ControlKind::kStatic, "Files:", 113, 24, 60, 9, 0},
    {CWindowPrompts::kIdFiles, ControlKind::kListBox, "", 113, 34, 140, 104, kStyleSorted},
    {kIdStatic, ControlKind::kStatic, "File name:", 7, 147, 50, 9, 0},
    {CWindowPrompts::kIdFileName, ControlKind::kEdit, "", 60, 145, 137, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Files of type:", 7, 164, 50, 9, 0},
    {CWindowPrompts::kIdFileType, ControlKind::kComboBox, "", 60, 162, 137, 12, 0},
    {kIdOk, ControlKind::kPushButton, "Open", 203, 144, 50, 14, kStyleDefault},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 203, 161, 50, 14, 0},
};
constexpr DialogTemplate kFileDialogTemplate{1536, "Open", 260, 182, 0, kFileDialogControls};

constexpr const char* kParent = "..";

std::string Generic(const fs::path& p) { return p.lexically_normal().generic_string(); }

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

class CFileDialogWindow : public CDialog {
public:
    CFileDialogWindow(const FileDialogRequest& request, CWnd* owner, Prompts& questions)
        : CDialog(kFileDialogTemplate, owner), request_(request), questions_(questions)
    {
        filters_ = ParseFileFilter(request.filter);
        if (filters_.empty()) filters_.push_back({"All Files (*.*)", {"*"}});
        std::error_code ec;
        fs::path start = request.initialFolder.empty() ? fs::current_path(ec) : fs::path(request.initialFolder);
        // The nearest folder of the start that exists.
        for (int guard = 0; guard < 64 && !start.empty() && !fs::is_directory(start, ec); ++guard)
            start = start.has_parent_path() && start.parent_path() != start ? start.parent_path() : fs::path();
        if (start.empty()) start = fs::current_path(ec);
        folder_ = fs::absolute(start, ec);
        if (ec) folder_ = start;
    }

    const std::vector<std::string>& Chosen() const { return chosen_; }

protected:
    bool OnInitDialog() override
    {
        SetWindowText(!request_.title.empty() ? request_.title : (request_.save ? "Save As" : "Open"));
        SetDlgItemText(kIdOk, request_.save ? "Save" : "Open");
        if (request_.flags & kFileMultiSelect)
            if (CWnd* files = GetDlgItem(CWindowPrompts::kIdFiles)) files->ModifyStyle(0, kStyleMultipleSel);
        auto* types = Item<CComboBox>(CWindowPrompts::kIdFileType);
        for (const FileFilter& f : filters_) types->AddString(f.description);
        types->SetCurSel(0);
        SetDlgItemText(CWindowPrompts::kIdFileName, request_.fileName);
        Refill();
        if (CWnd* name = GetDlgItem(CWindowPrompts::kIdFileName)) GotoDlgCtrl(*name);
        return false;
    }

    bool OnCommand(int id, int code) override
    {
        if (id == CWindowPrompts::kIdFolders && code == kNotifyDoubleClicked) {
            auto* list = Item<CListBox>(id);
            if (list->GetCurSel() >= 0) Enter(list->GetText(list->GetCurSel()));
            return true;
        }
        if (id == CWindowPrompts::kIdFiles && code == kNotifySelChange) {
            auto* list = Item<CListBox>(id);
            std::string names;
            const std::vector<int> sel = list->GetSelItems();
            if (sel.size() == 1) names = list->GetText(sel.front());
            else
                for (int i : sel) names += (names.empty() ? "\"" : " \"") + list->GetText(i) + "\"";
            SetDlgItemText(CWindowPrompts::kIdFileName, names);
            return true;
        }
        if (id == CWindowPrompts::kIdFiles && code == kNotifyDoubleClicked) {
            Accept();
            return true;
        }
        if (id == CWindowPrompts::kIdFileType && code == kNotifySelChange) {
            pattern_.clear();
            Refill();
            return true;
        }
        if (id == kIdOk && code == kNotifyClicked) {
            Accept();
            return true;
        }
        return CDialog::OnCommand(id, code);
    }

    void OnEnterKey() override
    {
        // Enter in the folder list opens the folder; elsewhere it is OK.
        CWnd* focus = GetContext() ? GetContext()->GetFocus() : nullptr;
        if (focus && focus->GetDlgCtrlID() == CWindowPrompts::kIdFolders) {
            auto* list = Item<CListBox>(CWindowPrompts::kIdFolders);
            if (list->GetCurSel() >= 0) Enter(list->GetText(list->GetCurSel()));
            return;
        }
        Accept();
    }

private:
    void Enter(const std::string& name)
    {
        std::error_code ec;
        const fs::path next = name == kParent ? folder_.parent_path() : folder_ / name;
        if (!fs::is_directory(next, ec)) return;
        folder_ = next.lexically_normal();
        Refill();
    }

    const std::vector<std::string>& Patterns() const
    {
        static const std::vector<std::string> all{"*"};
        const auto* types = Item<CComboBox>(CWindowPrompts::kIdFileType);
        const int sel = types ? types->GetCurSel() : -1;
        return sel >= 0 && sel < static_cast<int>(filters_.size()) ? filters_[static_cast<std::size_t>(sel)].patterns : all;
    }

    void Refill()
    {
        SetDlgItemText(CWindowPrompts::kIdFolderText, Generic(folder_));
        auto* folders = Item<CListBox>(CWindowPrompts::kIdFolders);
        auto* files = Item<CListBox>(CWindowPrompts::kIdFiles);
        folders->ResetContent();
        files->ResetContent();
        std::vector<std::string> dirNames, fileNames;
        std::error_code ec;
        for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;  // hidden entries stay hidden
            std::error_code kind;
            if (it->is_directory(kind)) {
                dirNames.push_back(name);
            } else {
                const std::vector<std::string> one{pattern_};
                const std::vector<std::string>& patterns = pattern_.empty() ? Patterns() : one;
                if (std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return MatchesPattern(name, p); }))
                    fileNames.push_back(name);
            }
        }
        if (folder_.has_parent_path() && folder_.parent_path() != folder_) folders->InsertString(0, kParent);
        for (const std::string& n : dirNames) folders->AddString(n);
        // ".." stays first although the list is sorted.
        for (const std::string& n : fileNames) files->AddString(n);
        int widest = 0;
        for (const std::string& n : fileNames) widest = std::max(widest, TextWidth(n) + 8);
        files->SetHorizontalExtent(widest);
    }

    std::vector<std::string> TypedNames() const
    {
        const std::string text = GetDlgItemText(CWindowPrompts::kIdFileName);
        std::vector<std::string> names;
        if (text.find('"') != std::string::npos) {
            for (std::size_t i = text.find('"'); i != std::string::npos;) {
                const std::size_t j = text.find('"', i + 1);
                if (j == std::string::npos) break;
                if (j > i + 1) names.push_back(text.substr(i + 1, j - i - 1));
                i = text.find('"', j + 1);
            }
            return names;
        }
        std::size_t a = text.find_first_not_of(' ');
        std::size_t b = text.find_last_not_of(' ');
        if (a != std::string::npos) names.push_back(text.substr(a, b - a + 1));
        return names;
    }

    void Accept()
    {
        std::vector<std::string> names = TypedNames();
        if (names.empty()) return;
        std::error_code ec;
        if (names.size() == 1) {
            const std::string& name = names.front();
            if (HasWildcard(name)) {
                pattern_ = name;
                Refill();
                return;
            }
            const fs::path typed = fs::path(name).is_absolute() ? fs::path(name) : folder_ / name;
            if (name == kParent || fs::is_directory(typed, ec)) {
                folder_ = (name == kParent ? folder_.parent_path() : typed).lexically_normal();
                SetDlgItemText(CWindowPrompts::kIdFileName, "");
                Refill();
                return;
            }
        }
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder_ / name;
            if (!request_.defaultExtension.empty() && !path.has_extension()) {
                std::string ext = request_.defaultExtension;
                if (ext[0] != '.') ext = "." + ext;
                path += ext;
            }
            const std::string shown = Generic(path);
            if ((request_.flags & kFilePathMustExist) && !fs::is_directory(path.parent_path(), ec)) {
                questions_.MessageBox(shown + "\nPath does not exist.\nCheck the path and try again.", Caption(),
                                      MessageButtons::kOk);
                return;
            }
            const bool exists = fs::exists(path, ec);
            if (!request_.save && (request_.flags & kFileMustExist) && !exists) {
                questions_.MessageBox(shown + "\nFile not found.\nCheck the file name and try again.", Caption(),
                                      MessageButtons::kOk);
                return;
            }
            if (request_.save && (request_.flags & kFileOverwritePrompt) && exists &&
                questions_.MessageBox(shown + " already exists.\nDo you want to replace it?", Caption(),
                                      MessageButtons::kYesNo) != kIdYes)
                return;
            paths.push_back(shown);
        }
        chosen_ = std::move(paths);
        EndDialog(kIdOk);
    }

    std::string Caption() const { return GetWindowText(); }

    FileDialogRequest request_;
    Prompts& questions_;
    std::vector<FileFilter> filters_;
    fs::path folder_;
    std::string pattern_;  // a typed wildcard pattern in place of the filter
    std::vector<std::string> chosen_;
};

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::string_view part = filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (part.empty() && (parts.size() % 2 == 0)) break;  // "||" ends the list
        parts.push_back(part);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<FileFilter> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description.assign(parts[i]);
        std::string_view pats = parts[i + 1];
        std::size_t s = 0;
        while (s <= pats.size()) {
            const std::size_t semi = pats.find(';', s);
            std::string p(pats.substr(s, semi == std::string_view::npos ? std::string_view::npos : semi - s));
            if (p == "*.*") p = "*";  // every file, with or without an extension
            if (!p.empty()) f.patterns.push_back(p);
            if (semi == std::string_view::npos) break;
            s = semi + 1;
        }
        if (f.patterns.empty()) f.patterns.push_back("*");
        out.push_back(std::move(f));
    }
    return out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one back-tracking point per '*'.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

int CWindowPrompts::MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    CMessageBoxDialog box(ctx_, text, caption, buttons, ctx_.ActiveWindow());
    const int result = box.DoModal(ctx_);
    return result == kModalFailed ? DecliningAnswer(buttons) : result;
}

bool CWindowPrompts::FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    paths.clear();
    CFileDialogWindow dialog(request, ctx_.ActiveWindow(), *this);
    if (dialog.DoModal(ctx_) != kIdOk) return false;
    paths = dialog.Chosen();
    return !paths.empty();
}

bool CWindowPrompts::ChooseColor(std::uint32_t& colour) { return fallback_ ? fallback_->ChooseColor(colour) : false; }

}  // namespace nimbrel
