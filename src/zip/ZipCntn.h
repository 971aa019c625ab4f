#pragma once
// The ZIP library's own containers: an owning list of objects, a list kept sorted by a
// virtual comparison and searched by halving, and the class registry through which a list
// is written to a stream with its objects and read back.

#include "zip/ZipSStrm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const = 0;
};

class TObjectList {
public:
    static constexpr int MaxListSize = 65535;

    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    virtual ~TObjectList();

    bool OwnsObjects = true;

    int Count() const { return count_; }
    // A larger count fills the new places with nothing.
    void SetCount(int count);
    int Capacity() const { return static_cast<int>(items_.size()); }
    TObject* Get(int index) const;
    TObject* operator[](int index) const { return Get(index); }

    virtual int Add(TObject* object);
    virtual void Insert(int index, TObject* object);
    virtual void Put(int index, TObject* object);
    virtual int IndexOf(const TObject* object) const;
    // Forgets the items without freeing them.
    virtual void Clear();
    void FreeAll();
    virtual TObject* First() const { return Get(0); }
    virtual TObject* Last() const { return Get(count_ - 1); }
    // direction 1: the item after `object` (the first for none); 0: the one before (the last
    // for none); nothing past either end.
    virtual TObject* Neighbour(const TObject* object, int direction) const;

    virtual void WriteData(TStream& stream) const;
    virtual void ReadData(TStream& stream);

protected:
    // Called with a bad index or count before the list raises.
    virtual void Error(int value) const;
    virtual void Grow();
    virtual void FreeObject(TObject* object);
    void checkIndex(int index, int limit) const;
    void insertAt(int index, TObject* object);
    void writeItems(TStream& stream) const;
    void readItems(TStream& stream);

private:
    std::vector<TObject*> items_;
    int count_ = 0;
};

class TSortedObjectList : public TObjectList {
public:
    enum TDuplicates : std::uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

    explicit TSortedObjectList(TDuplicates duplicates) : Duplicates(duplicates) {}

    TDuplicates Duplicates;

    // Inserts at the sorted place and returns 0 wherever that is. Under dupIgnore an item
    // equal to a listed one is not taken (the caller keeps it); under dupError it raises.
    int Add(TObject* object) override;
    // The index is not used: the item goes to its sorted place.
    void Insert(int index, TObject* object) override;
    void Put(int index, TObject* object) override;
    // The index of an item that compares equal, whether or not it is the same object.
    int IndexOf(const TObject* object) const override;

    virtual const TObject* KeyOf(const TObject* object) const { return object; }
    virtual int Compare(const TObject* key1, const TObject* key2) const = 0;
    // True when an equal item is listed; `index` is its place, or the place for the key. With
    // dupAccept it is the first place not below the key.
    virtual bool Find(const TObject* key, int& index) const;

    void WriteData(TStream& stream) const override;
    void ReadData(TStream& stream) override;
};

// The class registry: how to make a bare object of a class and load and save its content.
struct tRegisterRec {
    std::function<TObject*()> create;
    std::function<void(TObject&, TStream&)> load;
    std::function<void(const TObject&, TStream&)> save;
};

void RegisterObjectClass(const std::string& className, tRegisterRec record);
