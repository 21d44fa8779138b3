// Consistency check of dialog templates.
#include "platform/ui/dialog_template.h"

#include <set>

namespace nimbrel {

std::vector<std::string> CheckDialogTemplate(const DialogTemplate& tmpl)
{
    std::vector<std::string> problems;
    std::set<int> ids;
    int defaults = 0;
    for (const ControlTemplate& c : tmpl.controls) {
        const std::string name = "control " + std::to_string(c.id);
        if (c.id != kIdStatic && !ids.insert(c.id).second) problems.push_back(name + ": id used twice");
        if (c.cx <= 0 || c.cy <= 0) problems.push_back(name + ": empty rectangle");
        if (c.x < 0 || c.y < 0 || c.x + c.cx > tmpl.cx || c.y + c.cy > tmpl.cy)
            problems.push_back(name + ": outside the dialog");
        if (c.style & kStyleDefault) ++defaults;
    }
    if (defaults > 1) problems.push_back("more than one default button");
    return problems;
}

}  // namespace nimbrel
