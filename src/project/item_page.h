// CItemPage: the model of one item type's property page. It owns every instance of its type,
// creates, names, renames, removes, writes and draws them, and edits the active instance.
// It works with or without a window; the page window binds to it later.
#pragma once

#include <memory>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "containers/named_list.h"
#include "project/notifications.h"
#include "project/project_item.h"

namespace nimbrel {

class CManipulator;
class CSimulationWorld;

// What RegisterAllDrawables needs to know of the preview.
struct DrawContext {
    DrawList& list;
    const CViewOptions& options;
    bool currentPage = false;            // this page is the one shown
    const CViewSpec* currentView = nullptr;  // the view the preview renders, none for the default

    // The item's own view is the one rendered: drawn, it would sit at the centre of projection.
    bool SeenFromItself(CProjectItem& item) const;
};

// One line of an "Affected Particles" list.
struct ConnectionEntry {
    std::string name;
    CProjectItem* group = nullptr;
    bool selected = false;
};

class CItemPage {
public:
    CItemPage(int templateId);
    CItemPage(const CItemPage&) = delete;
    CItemPage& operator=(const CItemPage&) = delete;
    // Deletes the remaining instances after disconnecting them; owners call
    // RemoveAllInstances first so that the world forgets their actors.
    virtual ~CItemPage();

    virtual std::string GetTypeName() const = 0;
    // Creates an instance proposed under `name`; on success `name` holds the instance name.
    virtual CProjectItem* CreateInstance(std::string& name);
    virtual bool RemoveInstance(const std::string& name);
    // Active instance := the instance of that name, or none.
    virtual CProjectItem* SetActiveInstance(const std::string& name);
    virtual void DragActive(int dx, int dy, int buttons);
    virtual void ApplyAll(double time);
    virtual void WriteInstances(BlockStream& stream);
    virtual int RegisterAllDrawables(const DrawContext& context);
    // The entries of the "Affected Particles" list: every particle group, selected when the
    // active instance is connected to it.
    virtual std::vector<ConnectionEntry> FillConnectionList() const;

    std::string UniqueName(const CProjectItem& item) const;
    std::string AddInstance(CProjectItem& item);
    void SetManipulator(const std::string& name);
    void RemoveAllInstances();

    // Renames as the Name field does when the page stores its values, then applies the item.
    virtual void RenameInstance(CProjectItem& item, const std::string& typedName);
    // Toggling an "Affected Particles" entry: both sides connect or disconnect.
    void ToggleConnection(CProjectItem& group, bool selected);

    void SetWorld(CSimulationWorld* world) { world_ = world; }
    CSimulationWorld* World() const { return world_; }
    double WorldTime() const;
    void SetNotificationSink(CNotificationSink* sink) { sink_ = sink; }
    int TemplateId() const { return templateId_; }

    const CNamedList<CProjectItem>& Instances() const { return instances_; }
    CProjectItem* ActiveInstance() const { return active_; }
    CProjectItem* FindInstance(const std::string& instanceName) const;
    std::string InstanceNameOf(const CProjectItem& item) const;
    CNamedList<CManipulator>& Manipulators() { return manipulators_; }
    const CNamedList<CManipulator>& Manipulators() const { return manipulators_; }
    CManipulator* ActiveManipulator() const { return activeManipulator_; }

protected:
    // A new item of this type with its defaults.
    virtual std::unique_ptr<CProjectItem> ConstructItem() = 0;
    // Which program-wide lists the type keeps its instances in.
    virtual bool UsesCameraSourceList() const { return false; }
    virtual bool UsesInstanceRegistry() const { return false; }
    // Whether RegisterAllDrawables leaves out the instance the preview looks through.
    virtual bool HidesInstanceSeenFromItself() const { return false; }
    // Registers the item with the world (its actors, unless listed already) and forgets it.
    virtual void RegisterWithWorld(CProjectItem& item);
    virtual void UnregisterFromWorld(CProjectItem& item);

    // Steps 2 to 5 of creation for an item the type has constructed; takes ownership.
    CProjectItem* AdoptInstance(std::unique_ptr<CProjectItem> item, std::string& name);
    // Takes the item out of the page's list; the caller receives ownership.
    std::unique_ptr<CProjectItem> TakeInstance(CProjectItem& item);
    CNamedList<CProjectItem>& MutableInstances() { return instances_; }
    // The first of candidate(base, 1), candidate(base, 2), ... that no instance other than
    // `self` has. A counter per scheme and base remembers where the taken names end, so that
    // N instances of one name are named in time linear in N.
    using NameCandidate = std::string (*)(const std::string& base, unsigned long long i);
    std::string FirstFreeName(NameCandidate candidate, const std::string& base, const CProjectItem* self = nullptr) const;
    // Gives the instance's list entry a new name (keeping the look-up of names in step).
    void SetEntryName(CProjectItem& item, const std::string& name);
    void SetActive(CProjectItem* item) { active_ = item; }
    void Notify(int message, void* param = nullptr);
    void PostNotify(int message, void* param = nullptr);
    std::string RegistryName(const std::string& instanceName) const;

    // Manipulators are owned by the page.
    void AddManipulator(const std::string& name, std::unique_ptr<CManipulator> manipulator);

private:
    int templateId_;
    CSimulationWorld* world_ = nullptr;
    CNotificationSink* sink_ = nullptr;
    CNamedList<CProjectItem> instances_;
    // The instances by their entries' names, and per naming scheme and base the first number
    // that may be free (every one below it is taken); forgotten when a name is given up.
    std::unordered_map<std::string, CProjectItem*> byName_;
    mutable std::map<std::pair<NameCandidate, std::string>, unsigned long long> nextFree_;
    CProjectItem* active_ = nullptr;
    CNamedList<CManipulator> manipulators_;
    std::vector<std::unique_ptr<CManipulator>> ownedManipulators_;
    CManipulator* activeManipulator_ = nullptr;
};

}  // namespace nimbrel
