// The item type table: loops over the pages, the DataBook block and the default project.
#include "project/item_type_table.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "project/block_stream.h"
#include "project/program_lists.h"

namespace nimbrel {

namespace {

// An item number as stored in the file: decimal digits only, fitting 32 bits unsigned.
bool ParseItemNumber(const char* text, uint32_t& out)
{
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// The value's tokens as NextToken splits them, each unquoted; at most `count` tokens.
std::vector<std::string> Tokens(const std::string& value, size_t count)
{
    std::vector<char> buffer(value.begin(), value.end());
    buffer.push_back('\0');
    std::vector<std::string> tokens;
    for (char* t = NextToken(buffer.data()); t && tokens.size() < count; t = NextToken(nullptr)) {
        std::string token(t);
        Unquote(token);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// A connection the editor can hold and undo safely: between a particle group and an emitter
// or controller (the types that disconnect both sides when removed). Anything else read from
// a file (an item with itself, two groups, a camera) would leave a reference behind when one
// side is removed.
bool CanConnect(CProjectItem& a, CProjectItem& b)
{
    if (&a == &b) return false;
    const bool aGroup = a.AsParticleGroup() != nullptr;
    const bool bGroup = b.AsParticleGroup() != nullptr;
    if (aGroup == bGroup) return false;
    CProjectItem& other = aGroup ? b : a;
    return InstanceRegistry().FindByObject(&other) != nullptr;
}

constexpr std::string_view kDataBookKeys[] = {"AddInstance", "Connections"};
constexpr std::string_view kConnectionKeys[] = {"Standard"};

}  // namespace

KeyList CItemTypeTable::DataBookKeys() { return kDataBookKeys; }
KeyList CItemTypeTable::ConnectionKeys() { return kConnectionKeys; }

std::string CItemTypeTable::DescribeInstance(const std::string& value)
{
    const std::vector<std::string> tokens = Tokens(value, 3);
    if (tokens.size() < 3) return {};
    return Shown(tokens[0]) + " \"" + Shown(tokens[2]) + "\"";
}

CItemTypeTable::~CItemTypeTable()
{
    ClearAllInstances();
    while (CItemPage* page = pages_.FirstObject()) {
        pages_.Remove(page);
        delete page;
    }
}

CItemPage* CItemTypeTable::AddType(std::unique_ptr<CItemPage> page)
{
    if (!page) return nullptr;
    const std::string name = page->GetTypeName();
    if (pages_.FindByName(name)) return nullptr;
    CItemPage* raw = page.release();
    pages_.Append(raw, name);
    return raw;
}

CItemPage* CItemTypeTable::FindType(std::string_view name) const
{
    auto* entry = pages_.FindByName(name);
    return entry ? entry->object : nullptr;
}

CItemPage* CItemTypeTable::SelectType(std::string_view name)
{
    CItemPage* page = FindType(name);
    if (page) current_ = page;
    return page;
}

void CItemTypeTable::SetWorld(CSimulationWorld* world)
{
    for (auto& e : pages_) e.object->SetWorld(world);
}

void CItemTypeTable::SetNotificationSink(CNotificationSink* sink)
{
    for (auto& e : pages_) e.object->SetNotificationSink(sink);
}

void CItemTypeTable::ApplyAll(double time)
{
    for (auto& e : pages_) e.object->ApplyAll(time);
}

void CItemTypeTable::SelectFirstInstances()
{
    for (auto& e : pages_) {
        auto* first = e.object->Instances().First();
        e.object->SetActiveInstance(first ? first->name : std::string());
    }
}

int CItemTypeTable::RegisterAllDrawables(DrawList& list, const CViewOptions& options, const CViewSpec* currentView)
{
    int count = 0;
    for (auto& e : pages_) {
        const DrawContext context{list, options, e.object == current_, currentView};
        count += e.object->RegisterAllDrawables(context);
    }
    return count;
}

size_t CItemTypeTable::InstanceCount() const
{
    size_t count = 0;
    for (auto& e : pages_) count += e.object->Instances().Count();
    return count;
}

void CItemTypeTable::WriteDataBook(BlockStream& stream)
{
    for (auto& e : pages_) e.object->WriteInstances(stream);
    stream.WritePair("Connections", "");
    stream.OpenBlock();
    for (auto& page : pages_)
        for (auto& instance : page.object->Instances()) instance.object->WriteConnections(stream);
    stream.CloseBlock();
}

int CItemTypeTable::ReadDataBook(BlockStream& stream)
{
    // Number in the file → item read from this file.
    CNamedList<CProjectItem> numbers;
    // Numbers held by some item of the project: a loaded item takes its stored number only
    // when no other item has it, so connection lines stay unambiguous in a later save.
    std::unordered_set<uint32_t> used;
    for (auto& page : pages_)
        for (auto& instance : page.object->Instances()) used.insert(instance.object->Number());

    BlockStream::ScopedContext dataBook(stream, "DataBook");
    std::string key, value;
    int result;
    while ((result = stream.ReadPair(key, value, kDataBookKeys)) == BS_OK) {
        if (key == "AddInstance") {
            const std::vector<std::string> tokens = Tokens(value, 3);
            if (tokens.size() < 3) {
                // The block behind it is skipped by the next ReadPair.
                stream.RefuseValue(key, value, "a quoted type name, a number and a quoted name; skipped");
                continue;
            }
            const unsigned line = stream.LineNumber();
            stream.OpenBlock();
            CItemPage* page = FindType(tokens[0]);
            if (!page) stream.Report(line, "unknown item type \"" + Shown(tokens[0]) + "\" skipped");
            std::string name = tokens[2];
            const std::string label = tokens[0] + " \"" + Shown(tokens[2]) + "\"";
            // A name with a double quote in it could be saved no more, nor named in a scene.
            const bool quoted = name.find('"') != std::string::npos;
            if (page && quoted)
                stream.Report(line, label + ": the name holds a double quote, which a project file cannot store; skipped");
            CProjectItem* item = page && !quoted ? page->CreateInstance(name) : nullptr;
            if (page && !quoted && !item) stream.Report(line, label + " could not be created: skipped");
            int r;
            if (item) {
                uint32_t number = 0;
                const bool valid = ParseItemNumber(tokens[1].c_str(), number);
                const bool free = valid && (number == item->Number() || !used.count(number));
                if (free) {
                    item->SetNumber(number);
                    ReserveItemNumber(number);
                } else {
                    stream.Report(line, "number \"" + Shown(tokens[1]) + "\" of " + label +
                                  (valid ? " is held by another item" : " is no item number") +
                                  ": its connection lines are ignored");
                }
                used.insert(item->Number());
                {
                    BlockStream::ScopedContext context(stream, label);
                    r = item->Read(stream);
                }
                if (r != BS_END_OF_BLOCK) r = stream.CloseBlock();
                if (free) numbers.Append(item, std::to_string(number));
            } else {
                r = stream.CloseBlock();
            }
            if (r == BS_END_OF_BLOCK) r = BS_OK;
            if (r != BS_OK) {
                result = r;
                break;
            }
        } else if (key == "Connections") {
            stream.OpenBlock();
            BlockStream::ScopedContext connections(stream, "Connections");
            int r;
            while ((r = stream.ReadPair(key, value, kConnectionKeys)) == BS_OK) {
                const std::vector<std::string> tokens = Tokens(value, 2);
                uint32_t a = 0, b = 0;
                if (tokens.size() < 2 || !ParseItemNumber(tokens[0].c_str(), a) ||
                    !ParseItemNumber(tokens[1].c_str(), b)) {
                    stream.RefuseValue(key, value, "two item numbers");
                    continue;
                }
                auto* first = numbers.FindByName(std::to_string(a));
                auto* second = numbers.FindByName(std::to_string(b));
                if (!first || !second) {
                    stream.Report("connection \"" + Shown(value) + "\" names no item read from this file: ignored");
                } else if (!CanConnect(*first->object, *second->object)) {
                    stream.Report("connection \"" + Shown(value) +
                                  "\" is not between a particle group and an emitter or controller: ignored");
                } else {
                    first->object->Connect(*second->object, true);
                }
            }
            if (r != BS_END_OF_BLOCK) {
                result = r;
                break;
            }
        }
    }

    // Every connection is stored from both sides; one that a file lists from one side only is
    // completed, so that removing either item undoes it.
    for (auto& page : pages_)
        for (auto& instance : page.object->Instances()) {
            CProjectItem* item = instance.object;
            const std::vector<CProjectItem*> connected = item->Connections();
            for (CProjectItem* other : connected)
                if (!other->IsConnected(*item)) other->Connect(*item, true);
        }

    ApplyAll(0.0);
    SelectFirstInstances();
    return result;
}

void CItemTypeTable::BuildDefaultProject()
{
    auto create = [this](const char* type, const char* proposed) -> CProjectItem* {
        CItemPage* page = FindType(type);
        if (!page) return nullptr;
        std::string name = proposed;
        return page->CreateInstance(name);
    };
    create("Camera", "Camera");
    CProjectItem* group = create("Particle Group", "NBGROUP");
    for (const char* type : {"Death Wish", "Fountain Emitter", "Particle Shader"}) {
        CProjectItem* item = create(type, type);
        if (item && group) {
            group->Connect(*item, true);
            item->Connect(*group, true);
        }
    }
    ApplyAll(0.0);
    SelectFirstInstances();
}

void CItemTypeTable::ClearAllInstances()
{
    for (auto& e : pages_) e.object->RemoveAllInstances();
}

}  // namespace nimbrel
