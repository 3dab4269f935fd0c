// The class library's base object and its string list with attached objects.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// A point of two 32-bit coordinates.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Base of objects that can be attached to list entries.
class TObject {
 public:
  virtual ~TObject() = default;
  // Runs once the whole object, derived parts included, is built: a started thread's body, a
  // form's create handler. Objects that need it are made with New<T>, which calls it.
  virtual void AfterConstruction() {}
  // Runs before any destructor (a form's destroy handler). Objects that need it are freed with
  // Free, or by their owner.
  virtual void BeforeDestruction() {}
  void Free() {
    BeforeDestruction();
    delete this;
  }
};

// Frees the object (when there is one) and clears the pointer.
template <class T>
void FreeAndNil(T*& object) {
  T* gone = object;
  object = nullptr;
  if (gone) gone->Free();
}

// Makes an object and runs its AfterConstruction, as the class library does after a constructor.
template <class T, class... Args>
T* New(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->AfterConstruction();
  return object;
}

// An event handler: the object that raised the event is passed as Sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// The list errors of the class library: "List index out of bounds (%d)",
// "String list does not allow duplicates", "Operation not allowed on sorted list".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings, each with an attached object that the list does not own unless
// OwnsObjects is set. Names compare with the locale comparison, case ignored, unless
// CaseSensitive is set.
class TStringList {
 public:
  TStringList() = default;
  explicit TStringList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
  ~TStringList();
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const { return static_cast<int>(m_items.size()); }
  bool Empty() const { return m_items.empty(); }

  const String& operator[](int index) const { return Get(index); }
  const String& Strings(int index) const { return Get(index); }
  void SetString(int index, const String& s);
  TObject* Objects(int index) const;
  void SetObject(int index, TObject* object);

  // Adds at the end, or at the sorted place when Sorted; returns the index.
  int Add(const String& s);
  int AddObject(const String& s, TObject* object);
  void Insert(int index, const String& s);
  void InsertObject(int index, const String& s, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  // Copies strings and object pointers from another list (objects stay owned by the source).
  void Assign(const TStringList& other);
  void AddStrings(const TStringList& other);

  int IndexOf(const String& s) const;
  int IndexOfObject(const TObject* object) const;
  // Binary search of a sorted list: true when found; index is the match or the insert place.
  bool Find(const String& s, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  bool Sorted() const { return m_sorted; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return m_caseSensitive; }
  void SetCaseSensitive(bool caseSensitive);
  TDuplicates Duplicates() const { return m_duplicates; }
  void SetDuplicates(TDuplicates d) { m_duplicates = d; }
  bool OwnsObjects() const { return m_ownsObjects; }
  void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

  // The lines joined with CR LF (each line ends with CR LF); setting splits at CR LF, LF or CR.
  String Text() const;
  void SetText(std::u16string_view text);

  // Loads a whole text file as lines: a UTF-8 or UTF-16 byte-order mark decides the encoding,
  // else the ANSI code page; lines end at CR LF, LF or CR. The file name is a Windows path on
  // the machine. Raises EFOpenError when the file cannot be opened, also while another program
  // holds it open for writing.
  void LoadFromFile(const String& fileName);

  int CompareStrings(const String& a, const String& b) const;

  // Called after every change of the strings, their order or their objects; a batch between
  // BeginUpdate and the matching EndUpdate reports once, at its end (controls showing the list
  // hang their change events here).
  std::function<void()> OnChange;
  // Called at once, also inside a batch, when entries come or go: (index, +1) after an insert,
  // (index, -1) after a delete, (-1, 0) after the list was cleared or reordered (a list box keeps
  // its selection on the same entry with it).
  std::function<void(int index, int delta)> OnItemsMoved;
  void BeginUpdate() { ++m_updateCount; }
  void EndUpdate();
  // BeginUpdate ... EndUpdate for a scope.
  class UpdateBatch {
   public:
    explicit UpdateBatch(TStringList& list) : m_list(list) { m_list.BeginUpdate(); }
    ~UpdateBatch() { m_list.EndUpdate(); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

   private:
    TStringList& m_list;
  };

 private:
  struct Item {
    String text;
    TObject* object = nullptr;
  };
  const String& Get(int index) const;
  void CheckIndex(int index) const;
  void FreeObject(TObject* object);

  std::vector<Item> m_items;
  bool m_sorted = false;
  bool m_caseSensitive = false;
  bool m_ownsObjects = false;
  TDuplicates m_duplicates = TDuplicates::dupIgnore;
  int m_updateCount = 0;
  bool m_changedInUpdate = false;
  void Changed();
  void Moved(int index, int delta) {
    if (OnItemsMoved) OnItemsMoved(index, delta);
  }
};


}  // namespace rtl

using rtl::TNotifyEvent;
using rtl::TObject;
using rtl::TPoint;
using rtl::TStringList;
