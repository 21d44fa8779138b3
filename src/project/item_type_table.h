// CItemTypeTable: the editor's item pages, one per item type in the fixed type order, with the
// page shown last, the loops over all pages, the project's DataBook block (every instance and
// its connections) and the default project.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "containers/named_list.h"
#include "project/block_stream.h"
#include "project/item_page.h"

namespace nimbrel {

class BlockStream;
class CViewOptions;
class CViewSpec;

class CItemTypeTable {
public:
    CItemTypeTable() = default;
    CItemTypeTable(const CItemTypeTable&) = delete;
    CItemTypeTable& operator=(const CItemTypeTable&) = delete;
    // Removes every instance (so the world forgets their actors; the pages' world must still
    // exist), then deletes the pages.
    ~CItemTypeTable();

    // Appends the page under its type name; the table owns it. A page whose type name is
    // already listed is refused (returns null and the page is deleted).
    CItemPage* AddType(std::unique_ptr<CItemPage> page);

    // Case-sensitive lookup by type name; null when no page has that name.
    CItemPage* FindType(std::string_view name) const;
    // Makes the page of that type the current one and returns it; an unknown name leaves the
    // current page as it was and returns null. (Showing and filling page windows is the
    // window's part.)
    CItemPage* SelectType(std::string_view name);
    CItemPage* CurrentType() const { return current_; }
    size_t Count() const { return pages_.Count(); }
    CItemPage* PageAt(size_t index) const { return pages_.ObjectAt(static_cast<long>(index)); }
    // Type name → page, in type order (what the "Item Type" list shows).
    const CNamedList<CItemPage>& Pages() const { return pages_; }

    // Every page's world and notification sink.
    void SetWorld(CSimulationWorld* world);
    void SetNotificationSink(CNotificationSink* sink);

    // ApplyAll(time) on every page.
    void ApplyAll(double time);
    // On every page: SetActiveInstance(name of its first instance, or none).
    void SelectFirstInstances();
    // Every page's RegisterAllDrawables, told whether it is the current page. Returns the sum.
    int RegisterAllDrawables(DrawList& list, const CViewOptions& options, const CViewSpec* currentView = nullptr);
    // Instances of all pages together.
    size_t InstanceCount() const;

    // The body of the DataBook block (inside the block the caller opened): every page's
    // instances in type order, then the Connections block with every connection from both
    // sides.
    void WriteDataBook(BlockStream& stream);
    // Reads the body of the DataBook block (after the caller opened it) and returns the
    // result that ended it: normally BS_END_OF_BLOCK, the block's closing line. Instances
    // keep the numbers stored in the file where those are valid and unique; the program's
    // number counter is moved past every number taken, so items created later never reuse
    // one. Connections are made only between a particle group and an emitter or controller,
    // always on both sides. Ends with ApplyAll(0) and SelectFirstInstances.
    int ReadDataBook(BlockStream& stream);

    // The default project: a "Camera", the particle group "NBGROUP", and a "Death Wish", a
    // "Fountain Emitter" and a "Particle Shader" each connected to the group both ways; a step
    // whose page or item is missing is skipped. Ends with ApplyAll(0) and SelectFirstInstances.
    // The caller makes the Camera page the preview's drag target page.
    void BuildDefaultProject();

    // RemoveAllInstances on every page in type order.
    void ClearAllInstances();

    // The keys of the DataBook block and of its Connections block.
    static KeyList DataBookKeys();
    static KeyList ConnectionKeys();
    // The instance an "AddInstance" value names, as messages show it (Fountain Emitter "FE1");
    // empty when the value is malformed.
    static std::string DescribeInstance(const std::string& value);

private:
    CNamedList<CItemPage> pages_;  // owns its pages
    CItemPage* current_ = nullptr;
};

}  // namespace nimbrel
