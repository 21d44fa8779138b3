// Layout of the "Messages" dialog: the list of report lines and "OK".
#include "resources/messages_dialog.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    List(1000, 6, 6, 248, 92),
    Button(kIdOk, "OK", 105, 104, 50, kStyleDefault),
};

}  // namespace

const DialogTemplate kMessagesDialogTemplate{189, "Messages", 260, 124, 0, kControls};

}  // namespace nimbrel
