// The factory of the item pages' windows: the window of a page model, chosen by its type name.
#pragma once

#include <memory>

#include "editor/page_window.h"

namespace nimbrel {

class CItemPage;

// Creates the window of `page` as a child of `parent` over `area` (pixels in the parent's
// client coordinates), bound to the page and filled. Null for a type without a window or when
// the window cannot be created.
std::unique_ptr<CPageWindow> CreatePageWindow(CItemPage& page, CWnd& parent, const Rect& area,
                                              const PageWindowServices& services = {});

}  // namespace nimbrel
