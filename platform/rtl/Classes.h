// The class library's base object and its string list with attached objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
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
  int Add(String s);
  int AddObject(String s, TObject* object);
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

// ---- streaming errors -----------------------------------------------------------------------

// The class library's stream errors: a stream that cannot be read ("Stream read error"), a bad
// image ("Invalid stream format"), and the reader's and writer's errors (unknown class or
// property, a missing method, a bad value), and the text form's parser errors.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
// A text form that does not parse; a stream error too, so that one handler takes every bad form.
class EParserError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TClassInfo;

// An object with published properties: its class's table (TypInfo.h) says which, and the
// component streaming reads and writes them.
class TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
};

// Declares a class's own table of published properties (defined with TClassBuilder).
#define RTL_PUBLISHED                                   \
 public:                                                \
  static const ::rtl::TClassInfo& StaticClassInfo();    \
  const ::rtl::TClassInfo& ClassInfo() const override { \
    return StaticClassInfo();                           \
  }

enum TComponentStateFlag : unsigned { csLoading = 1, csReading = 2, csDestroying = 4 };
enum TOperation { opInsert, opRemove };

// An object with a name that may own others: owned components are freed, last first, when
// their owner goes (after the owner's own BeforeDestruction, e.g. a form's destroy handler).
class TComponent : public TPersistent {
  RTL_PUBLISHED
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  String Name;
  int Tag = 0;

  TComponent* Owner() const { return m_owner; }
  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  TComponent* Components(int index) const { return m_components.at(static_cast<size_t>(index)); }
  // The owned component of that name (case ignored), or null; not searched deeper.
  TComponent* FindComponent(const String& name) const;

  // The class a stream names this component by: its table's name, or the name that the stream
  // gave the root it was read into (a form's own class).
  std::string ClassName() const;
  void SetClassName(std::string name) { m_className = std::move(name); }

  // csLoading from the start of reading a component from a stream until its Loaded.
  unsigned ComponentState() const { return m_state; }
  void SetComponentState(unsigned flag, bool on) { m_state = on ? (m_state | flag) : (m_state & ~flag); }

  // Called once a stream has been read completely and its references resolved.
  virtual void Loaded() { SetComponentState(csLoading, false); }
  // The components written nested inside this one when root is streamed (in order).
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {}
  // The component that this one is nested in when read from a stream (a control's parent).
  virtual void SetParentComponent(TComponent* parent) {}
  // True for components that are streamed nested in another (controls, menu items).
  virtual bool HasParent() const { return false; }

  // The component is told, through Notification(this, opRemove), when another one that it asked
  // to be told of (or one that it owns) is being destroyed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);
  // The default forgets the component as one to tell, and passes the news to the owned ones.
  virtual void Notification(TComponent* component, TOperation operation);

  // The name of the handler that a stream bound to an event property (kept for writing it back).
  const std::string* MethodName(std::string_view property) const;
  void SetMethodName(std::string_view property, std::string handler);

  // Frees the owned components now, last first.
  void DestroyComponents();

 private:
  TComponent* m_owner;
  std::vector<TComponent*> m_components;
  std::vector<TComponent*> m_freeNotifies;
  std::map<std::string, std::string, std::less<>> m_methodNames;
  std::string m_className;
  unsigned m_state = 0;
};

}  // namespace rtl

using rtl::TComponent;
using rtl::TPersistent;

using rtl::TNotifyEvent;
using rtl::TObject;
using rtl::TPoint;
using rtl::TStringList;
