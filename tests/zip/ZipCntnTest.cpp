/*
 * Checks the object lists: how capacity grows, that Clear forgets objects while destroying the
 * list frees them, and insertion, lookup and neighbour walks. It also covers the sorted list's
 * three duplicate policies and streaming through a registry of class names. Counted holds an int
 * key and, optionally, a counter that its destructor raises, so tests can count frees. CountedList
 * orders Counted objects by key.
 */
#include "zip/ZipCntn.h"
#include "zip/ZipErrors.h"

#include "zip/ExpectError.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Counted : TObject {
    explicit Counted(int k, int* freed = nullptr) : key(k), freed(freed) {}
    ~Counted() override {
        if (freed) ++*freed;
    }
    const char* ClassName() const override { return "Counted"; }
    int key;
    int* freed;
};

class CountedList : public TSortedObjectList {
public:
    using TSortedObjectList::TSortedObjectList;
    int Compare(const TObject* a, const TObject* b) const override {
        // Key difference as the ordering: negative when a sorts before b, zero for equal keys.
        return static_cast<const Counted*>(a)->key - static_cast<const Counted*>(b)->key;
    }
};

TEST(ObjectList, capacityGrowsInTheFixedSteps) {
    TObjectList list;
    // Starts at 4 and doubles only when full: the 5th add gives 8, the 9th 16 and the 17th 32.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32};
    for (int i = 0; i < 17; ++i) {
        list.Add(new Counted(i));
        EXPECT_EQ(list.Capacity(), expected[i]) << "after " << i + 1;
    }
}

TEST(ObjectList, clearForgetsAndDestructionFrees) {
    int freed = 0;
    std::vector<std::unique_ptr<Counted>> keep;
    {
        TObjectList list;
        // This object is owned by the unique_ptr, so Clear must drop it without deleting it. Only
        // the object added after Clear is freed when the list is destroyed.
        keep.push_back(std::make_unique<Counted>(1, &freed));
        list.Add(keep.back().get());
        list.Clear();
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(list.Count(), 0);
        list.Add(new Counted(2, &freed));
    }
    EXPECT_EQ(freed, 1);
}

TEST(ObjectList, insertIndexOfAndNeighbours) {
    TObjectList list;
    auto* a = new Counted(1);
    auto* b = new Counted(2);
    auto* c = new Counted(3);
    list.Add(a);
    list.Add(c);
    list.Insert(1, b);
    EXPECT_EQ(list.IndexOf(b), 1);
    // With nullptr, direction 1 gives the first item and 0 the last. From an item, 1 steps forward
    // and 0 steps back, and stepping past the end gives null.
    EXPECT_EQ(list.Neighbour(nullptr, 1), a);
    EXPECT_EQ(list.Neighbour(nullptr, 0), c);
    EXPECT_EQ(list.Neighbour(b, 1), c);
    EXPECT_EQ(list.Neighbour(b, 0), a);
    EXPECT_EQ(list.Neighbour(c, 1), nullptr);
    Counted stranger(9);
    EXPECT_THROW(list.Neighbour(&stranger, 1), EListError);
    // Index 3 is one past the last of three items.
    EXPECT_THROW(list.Get(3), EListError);
    TObjectList empty;
    EXPECT_EQ(empty.Neighbour(nullptr, 1), nullptr);
}

TEST(ObjectList, largerCountFillsWithNothing) {
    TObjectList list;
    // Growing the count fills the new slots with null.
    list.SetCount(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(2), nullptr);
}

TEST(SortedList, duplicatesIgnoredAcceptedOrRefused) {
    int freed = 0;
    {
        CountedList ignore(TSortedObjectList::dupIgnore);
        ignore.Add(new Counted(1));
        // Under dupIgnore, the twin is not stored: Add returns the index of the equal item already
        // there. freed counts only the twin's own destructor, since the stored Counted(1) has no
        // counter.
        Counted twin(1, &freed);
        EXPECT_EQ(ignore.Add(&twin), 0);
        EXPECT_EQ(ignore.Count(), 1);
        EXPECT_EQ(ignore.IndexOf(&twin), 0);  // equal by comparison, not by reference
    }
    EXPECT_EQ(freed, 1);  // only the stack object itself

    CountedList accept(TSortedObjectList::dupAccept);
    auto* first = new Counted(5);
    auto* second = new Counted(5);
    auto* third = new Counted(5);
    accept.Add(first);
    accept.Add(second);
    accept.Add(third);
    // Under dupAccept, each equal key goes in front of the earlier ones, giving third, second,
    // first.
    EXPECT_EQ(accept.Get(0), third);
    EXPECT_EQ(accept.Get(2), first);

    CountedList error(TSortedObjectList::dupError);
    error.Add(new Counted(1));
    // Kept in a unique_ptr because dupError throws and does not take the object.
    auto twin = std::make_unique<Counted>(1);
    expectError<EListError>([&] { error.Add(twin.get()); }, "Duplicate Object index");
}

TEST(SortedList, keepsOrderAndAddReturnsZero) {
    CountedList list(TSortedObjectList::dupAccept);
    // Add returns 0 for every key, even though 9 ends up at index 4.
    for (int key : {5, 1, 9, 3, 7}) EXPECT_EQ(list.Add(new Counted(key)), 0);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(static_cast<Counted*>(list.Get(i))->key, 1 + 2 * i);
    int index = -1;
    Counted key(4);
    EXPECT_FALSE(list.Find(&key, index));
    // In 1, 3, 5, 7, 9, the absent key 4 yields its insertion point 2.
    EXPECT_EQ(index, 2);
    // Put at a position is refused on a sorted list.
    EXPECT_THROW(list.Put(0, nullptr), EListError);
}

TEST(SortedList, streamsWithItsRegisteredObjects) {
    // A factory, a reader and a writer under the name ClassName returns; the key is streamed as a
    // single byte.
    RegisterObjectClass("Counted", {[] { return new Counted(0); },
                                    [](TObject& o, TStream& s) {
                                        std::uint8_t k;
                                        s.ReadBuffer(&k, 1);
                                        static_cast<Counted&>(o).key = k;
                                    },
                                    [](const TObject& o, TStream& s) {
                                        const auto k = static_cast<std::uint8_t>(static_cast<const Counted&>(o).key);
                                        s.WriteBuffer(&k, 1);
                                    }});
    CountedList list(TSortedObjectList::dupError);
    for (int key : {3, 1, 2}) list.Add(new Counted(key));
    TMemoryStream stream;
    list.WriteData(stream);
    const std::vector<std::uint8_t> expected = {2, 1, 3, 0, 0, 0, 7, 'C', 'o', 'u', 'n', 't', 'e', 'd', 1,
                                                7, 'C', 'o', 'u', 'n', 't', 'e', 'd', 2, 7, 'C', 'o', 'u', 'n', 't', 'e', 'd', 3};
    EXPECT_EQ(stream.bytes(), expected);

    stream.SetPosition(0);
    CountedList back(TSortedObjectList::dupAccept);
    back.ReadData(stream);
    // The stream carries the list's duplicate policy, and ReadData puts it in place of the
    // reader's own dupAccept.
    EXPECT_EQ(back.Duplicates, TSortedObjectList::dupError);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(static_cast<Counted*>(back.Get(2))->key, 3);
}

TEST(SortedList, unregisteredClassesRefuseToStream) {
    struct Unknown : TObject {
        const char* ClassName() const override { return "Unknown"; }
    };
    TObjectList list;
    list.Add(new Unknown);
    TMemoryStream stream;
    // Writing an object whose class is not registered throws, and so does reading a class name
    // that is not registered.
    EXPECT_THROW(list.WriteData(stream), EClassNotFound);
    const std::vector<std::uint8_t> bytes = {1, 1, 0, 0, 0, 3, 'N', 'o', 'p'};
    TMemoryStream in(bytes);
    TObjectList back;
    EXPECT_THROW(back.ReadData(in), EClassNotFound);
}

}  // namespace
