/*
 * Implements the object lists and the class registry. TObjectList keeps raw pointers in a vector
 * whose size is its capacity, with count_ marking the used prefix, and grows it in steps.
 * TSortedObjectList sends Add and Insert through Find's binary search so each item lands at its
 * sorted place. A list is written as an owns byte, a four-byte count with its low byte first, then
 * each item's length-prefixed class name and the registered save. Reading reverses this, creating
 * each item through the registry and appending it through the virtual Add.
 */
#include "zip/ZipCntn.h"

#include "zip/ZipConst.h"
#include "zip/ZipErrors.h"

#include <map>

namespace {

// A function-local static is built on first use, so registering from another translation unit's
// static initialiser does not depend on initialisation order.
std::map<std::string, tRegisterRec>& registry() {
    static std::map<std::string, tRegisterRec> classes;
    return classes;
}

// Written names are cut to this many bytes, and reading looks up the cut name, so a class
// registered under a longer name is written but not found again when read.
constexpr int MaxClassNameLength = 63;

}  // namespace

void RegisterObjectClass(const std::string& className, tRegisterRec record) {
    // emplace leaves an existing entry alone, so a second registration under the same name is
    // ignored and the first one stays.
    registry().emplace(className, std::move(record));
}

TObjectList::~TObjectList() {
    // FreeAll deletes the items only when OwnsObjects is set, and in either case it empties the
    // list.
    FreeAll();
    Clear();
}

void TObjectList::Error(int) const {}

void TObjectList::checkIndex(int index, int limit) const {
    if (index < 0 || index >= limit) {
        Error(index);
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

void TObjectList::Grow() {
    const int capacity = Capacity();
    // Capacity 0 grows to 4, then 8, then 16, then by 16 at each step (16 to 32, 32 to 48), never
    // past MaxListSize.
    const int delta = capacity < 5 ? 4 : capacity < 9 ? 8 : 16;
    if (capacity >= MaxListSize) {
        Error(capacity);
        throw EListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
    }
    items_.resize(static_cast<std::size_t>(std::min(capacity + delta, MaxListSize)), nullptr);
}

void TObjectList::SetCount(int count) {
    if (count < 0 || count > MaxListSize) {
        Error(count);
        throw EListError("List count out of bounds (" + std::to_string(count) + ")");
    }
    while (Capacity() < count) Grow();
    // Slots past the old count may still hold pointers to earlier items, so growing sets them to
    // null. Shrinking only lowers count_ and frees nothing.
    for (int i = count_; i < count; ++i) items_[static_cast<std::size_t>(i)] = nullptr;
    count_ = count;
}

TObject* TObjectList::Get(int index) const {
    checkIndex(index, count_);
    return items_[static_cast<std::size_t>(index)];
}

void TObjectList::insertAt(int index, TObject* object) {
    // The limit is count_ + 1 so that an index equal to count_ appends.
    checkIndex(index, count_ + 1);
    if (count_ == Capacity()) Grow();
    // Shifts the tail up one place, starting from the end so that no pointer is overwritten before
    // it is moved.
    for (int i = count_; i > index; --i) items_[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i - 1)];
    items_[static_cast<std::size_t>(index)] = object;
    ++count_;
}

int TObjectList::Add(TObject* object) {
    const int index = count_;
    insertAt(index, object);
    return index;
}

void TObjectList::Insert(int index, TObject* object) { insertAt(index, object); }

void TObjectList::Put(int index, TObject* object) {
    checkIndex(index, count_);
    items_[static_cast<std::size_t>(index)] = object;
}

int TObjectList::IndexOf(const TObject* object) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[static_cast<std::size_t>(i)] == object) return i;
    }
    return -1;
}

void TObjectList::Clear() {
    items_.clear();
    // Also releases the storage, so Capacity() drops to 0 and the next insert grows the list from
    // 4 again.
    items_.shrink_to_fit();
    count_ = 0;
}

void TObjectList::FreeObject(TObject* object) {
    if (OwnsObjects) delete object;
}

void TObjectList::FreeAll() {
    for (int i = 0; i < count_; ++i) FreeObject(items_[static_cast<std::size_t>(i)]);
    Clear();
}

TObject* TObjectList::Neighbour(const TObject* object, int direction) const {
    if (!object) {
        if (count_ == 0) return nullptr;
        return direction == 1 ? First() : Last();
    }
    // The qualified call searches by identity, not through the sorted override that matches any
    // equal item. An equal but distinct object therefore raises.
    const int index = TObjectList::IndexOf(object);
    if (index < 0) throw EListError(std::string("tObject ") + object->ClassName() + " not in item list");
    // Any direction other than 1 steps backwards.
    const int other = direction == 1 ? index + 1 : index - 1;
    return other >= 0 && other < count_ ? items_[static_cast<std::size_t>(other)] : nullptr;
}

void TObjectList::writeItems(TStream& stream) const {
    const std::uint8_t owns = OwnsObjects ? 1 : 0;
    stream.WriteBuffer(&owns, 1);
    const std::uint32_t count = static_cast<std::uint32_t>(count_);
    const std::uint8_t countBytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    stream.WriteBuffer(countBytes, 4);
    for (int i = 0; i < count_; ++i) {
        const TObject* object = items_[static_cast<std::size_t>(i)];
        if (!object) throw EClassNotFound("Nil Source Class!");
        const std::string name = object->ClassName();
        const auto found = registry().find(name);
        if (found == registry().end()) throw EClassNotFound("Source Class <" + name + "> not registered");
        const std::string stored = name.substr(0, MaxClassNameLength);
        const std::uint8_t length = static_cast<std::uint8_t>(stored.size());
        stream.WriteBuffer(&length, 1);
        stream.WriteBuffer(stored.data(), length);
        found->second.save(*object, stream);
    }
}

void TObjectList::readItems(TStream& stream) {
    std::uint8_t owns = 0;
    stream.ReadBuffer(&owns, 1);
    OwnsObjects = owns != 0;
    std::uint8_t countBytes[4];
    stream.ReadBuffer(countBytes, 4);
    const std::uint32_t count = zipconst::readU32(countBytes);
    // Checks against the room left rather than adding, so a huge count cannot overflow. With
    // count_ at 65000, a count of 600 exceeds the 535 places left and raises.
    if (count > static_cast<std::uint32_t>(MaxListSize - count_)) {
        Error(static_cast<int>(count & 0x7FFFFFFF));
        throw EListError("List count out of bounds (" + std::to_string(count) + ")");
    }
    while (Capacity() < count_ + static_cast<int>(count)) Grow();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t length = 0;
        stream.ReadBuffer(&length, 1);
        std::string name(length, '\0');
        stream.ReadBuffer(name.data(), length);
        const auto found = registry().find(name);
        if (found == registry().end()) throw EClassNotFound("Class <" + name + "> not registered");
        TObject* object = found->second.create();
        try {
            found->second.load(*object, stream);
            // Add is virtual, so a sorted list puts each loaded item at its sorted place. If load
            // or Add throws, the new object is deleted, and the items read before it stay in the
            // list.
            Add(object);
        } catch (...) {
            delete object;
            throw;
        }
    }
}

void TObjectList::WriteData(TStream& stream) const { writeItems(stream); }
void TObjectList::ReadData(TStream& stream) { readItems(stream); }

bool TSortedObjectList::Find(const TObject* key, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        // On a match hi moves below mid. Under dupAccept the search goes on leftwards: for keys
        // 1,3,3,5 and key 3 it ends with index 1, the first 3. Otherwise lo = mid ends the loop at
        // that match.
        const int mid = (lo + hi) / 2;
        const int c = Compare(KeyOf(Get(mid)), key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TSortedObjectList::Add(TObject* object) {
    // The index passed to Insert is ignored, and 0 is returned whatever place the item took.
    Insert(0, object);
    return 0;
}

void TSortedObjectList::Insert(int, TObject* object) {
    int index = 0;
    if (Find(KeyOf(object), index)) {
        if (Duplicates == dupIgnore) return;
        if (Duplicates == dupError) throw EListError("Duplicate Object index");
    }
    insertAt(index, object);
}

void TSortedObjectList::Put(int, TObject*) { throw EListError("Cannot <Put> an Object in a sorted list!"); }

int TSortedObjectList::IndexOf(const TObject* object) const {
    int index = 0;
    return Find(KeyOf(object), index) ? index : -1;
}

void TSortedObjectList::WriteData(TStream& stream) const {
    const std::uint8_t duplicates = Duplicates;
    // The policy is written before the items, so ReadData sets it before readItems inserts them.
    stream.WriteBuffer(&duplicates, 1);
    writeItems(stream);
}

void TSortedObjectList::ReadData(TStream& stream) {
    std::uint8_t duplicates = 0;
    stream.ReadBuffer(&duplicates, 1);
    // An out-of-range byte falls back to dupAccept.
    Duplicates = duplicates <= dupError ? static_cast<TDuplicates>(duplicates) : dupAccept;
    readItems(stream);
}
