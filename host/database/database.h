// The drawing database: every object of one drawing, reached by its handle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/database/entities.h"
#include "host/database/object_map.h"

namespace wendu::host {

class UndoJournal;

// The symbol tables in the order a drawing file lists them.
enum class TableId {
    VPort,
    Linetype,
    Layer,
    Style,
    View,
    Ucs,
    AppId,
    DimStyle,
    BlockRecord,
    Count
};
const char* tableName(TableId id);
const char* recordTypeOf(TableId id);  // "LTYPE" for the line-type table, ...

struct Table {
    Handle handle = 0;
    Tags extra;  // tags of the table head after its count (the dimension-style table has some)
    std::vector<XDataApp> xdata;
    std::vector<Handle> records;
    bool present = true;
};

// One header variable: its name and the tags of its value.
struct HeaderVar {
    std::string name;
    Tags tags;
};

// A section the database does not model (THUMBNAILIMAGE, ACDSDATA, ...), kept as read.
struct RawSection {
    std::string name;
    Tags tags;
};

// Told of every object taken into, changed in or erased from a database, so that what is
// kept beside the drawing (the spatial index) stays up to date. Objects changed in place are
// announced with Database::touch.
class DatabaseListener {
  public:
    virtual ~DatabaseListener() = default;
    virtual void objectAdded(const Object& object) = 0;
    virtual void objectChanged(const Object& object) = 0;
    virtual void objectErased(const Object& object) = 0;  // while it is still there
    // The whole contents were moved into or out of the database: everything is new.
    virtual void databaseReplaced() {}
    // The database is going: it must not be asked again, nor told to remove the listener.
    virtual void databaseClosed() {}
};

// The listeners of one database object. They stay with that object when its contents move
// (they are told the contents were replaced) and are told when it goes.
class DatabaseListeners {
  public:
    DatabaseListeners() = default;
    DatabaseListeners(const DatabaseListeners&) = delete;
    DatabaseListeners& operator=(const DatabaseListeners&) = delete;
    DatabaseListeners(DatabaseListeners&& from) noexcept { from.replaced(); }
    DatabaseListeners& operator=(DatabaseListeners&& from) noexcept {
        from.replaced();
        replaced();
        return *this;
    }
    ~DatabaseListeners() {
        for (DatabaseListener* l : list) l->databaseClosed();
    }
    std::vector<DatabaseListener*> list;

  private:
    void replaced() {
        for (DatabaseListener* l : list) l->databaseReplaced();
    }
};

class Database {
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&&) = default;
    Database& operator=(Database&&) = default;

    // A new drawing: the minimal valid drawing in metres of the template.
    static Database makeNew();

    // ---- objects by handle ----
    Object* get(Handle h) const;
    template <class T>
    T* getAs(Handle h) const {
        return dynamic_cast<T*>(get(h));
    }
    // Takes the object into the database with a fresh handle (or its own, if free) and
    // returns the handle. The caller links it to its owner (see the helpers below).
    Handle add(std::unique_ptr<Object> object);
    // Takes an object read from a file under its own handle; false if the handle is taken.
    bool adopt(std::unique_ptr<Object> object);
    Handle newHandle() { return nextHandle_++; }
    Handle nextHandle() const { return nextHandle_; }
    void setNextHandle(Handle h) { nextHandle_ = h; }
    // Removes an object and the objects it owns (attributes, vertices) from the database.
    void erase(Handle h);
    // Removes many objects as erase() of each in turn would, in one pass over each list they
    // are unlinked from: erasing a million entities of a drawing of millions takes time in
    // proportion to the drawing, not to their product. A handle given twice, of nothing, or
    // of an object an earlier one owned is passed over. Returns how many were erased (not
    // counting what they owned).
    std::size_t erase(const std::vector<Handle>& handles);
    // The object, to be changed in place: an undo journal keeps a copy of it as it is now
    // (host/database/undo_journal.h). Every function of the database that changes objects
    // records itself; other code opens an existing object with this before changing it.
    Object* openForWrite(Handle h);
    template <class T>
    T* openForWriteAs(Handle h) {
        return dynamic_cast<T*>(get(h)) ? static_cast<T*>(openForWrite(h)) : nullptr;
    }
    std::size_t objectCount() const { return objects_.size(); }
    // Room for `count` objects, so that a reader adopting that many does not rehash the map
    // as it grows.
    void reserveObjects(std::size_t count) { objects_.reserve(count); }
    // Says that an object was changed in place (opened for writing, moved, edited), so that
    // the listeners can follow.
    void touch(Handle h);
    // Listeners are not owned; one removes itself before it goes.
    void addListener(DatabaseListener* listener);
    void removeListener(DatabaseListener* listener);
    const ObjectMap& objects() const { return objects_; }

    // ---- tables ----
    Table& table(TableId id) { return tables_[static_cast<int>(id)]; }
    const Table& table(TableId id) const { return tables_[static_cast<int>(id)]; }
    // A record by name, compared without regard to case as CAD programs do; 0 if none.
    Handle findRecord(TableId id, const std::string& name) const;
    template <class T>
    T* record(TableId id, const std::string& name) const {
        return getAs<T>(findRecord(id, name));
    }
    // Adds a table record and links it to its table.
    Handle addRecord(TableId id, std::unique_ptr<Record> record);
    // Extra tables after the standard nine, kept as read.
    std::vector<RawSection> otherTables;

    // ---- blocks ----
    Handle modelSpace() const { return findRecord(TableId::BlockRecord, "*Model_Space"); }
    Handle paperSpace() const { return findRecord(TableId::BlockRecord, "*Paper_Space"); }
    BlockRecord* block(const std::string& name) const {
        return record<BlockRecord>(TableId::BlockRecord, name);
    }
    // A new, empty block definition with its BLOCK and ENDBLK.
    Handle addBlock(const std::string& name, Vec3 base = {}, int flags = 0);
    // Appends an entity to a block (its attributes or vertices too), returns its handle.
    Handle appendEntity(Handle blockRecord, std::unique_ptr<Entity> entity);
    Handle appendToModelSpace(std::unique_ptr<Entity> entity) {
        return appendEntity(modelSpace(), std::move(entity));
    }
    // Gives an insert an attribute, or a 2D polyline a vertex; closes it with a SEQEND.
    Handle appendAttrib(Handle insert, std::unique_ptr<Attrib> attrib);
    Handle appendVertex(Handle polyline, std::unique_ptr<Vertex> vertex);

    // ---- objects section ----
    Handle rootDictionary() const { return rootDictionary_; }
    void setRootDictionary(Handle h) { rootDictionary_ = h; }
    std::vector<Handle>& objectOrder() { return objectOrder_; }
    const std::vector<Handle>& objectOrder() const { return objectOrder_; }
    // Adds a non-graphical object to the objects section, owned by `owner`.
    Handle addObject(std::unique_ptr<Object> object, Handle owner);
    // A named entry of a dictionary (0 if none) and its creation.
    Handle dictionaryEntry(Handle dictionary, const std::string& name) const;
    void setDictionaryEntry(Handle dictionary, const std::string& name, Handle value,
                            bool hardOwner = false);
    // The group dictionary of the root dictionary, made when missing.
    Handle groupDictionary();
    // Makes a group of the given entities; unnamed groups get a "*A<n>" name.
    Handle addGroup(const std::string& name, const std::vector<Handle>& entities,
                    const std::string& description = {}, bool selectable = true);
    // Makes sure an application id exists (extended data needs one).
    Handle ensureAppId(const std::string& name);

    // ---- header, classes and other sections ----
    std::string version = "AC1024";  // $ACADVER as read
    std::vector<HeaderVar> header;
    const HeaderVar* headerVar(const std::string& name) const;
    void setHeaderVar(const std::string& name, Tags tags);
    Tags classes;                           // the CLASSES section as read
    std::vector<RawSection> otherSections;  // written after OBJECTS, in their order
    std::vector<std::string> comments;      // 999 comments at the top of the file

  private:
    friend class UndoJournal;
    // The journal recording this database's changes. A moved database takes none along, and
    // one whose contents are replaced tells its journal to forget the history.
    struct JournalLink {
        UndoJournal* journal = nullptr;
        JournalLink() = default;
        JournalLink(JournalLink&&) noexcept {}
        JournalLink& operator=(JournalLink&&) noexcept;
        // A database that goes before its journal lets it know, so the journal does not
        // reach for it afterwards.
        ~JournalLink();
    };
    UndoJournal* journal() const { return link_.journal; }

    JournalLink link_;
    ObjectMap objects_;
    Table tables_[static_cast<int>(TableId::Count)];
    std::vector<Handle> objectOrder_;
    Handle rootDictionary_ = 0;
    Handle nextHandle_ = 1;
    DatabaseListeners listeners_;  // last: moved after the contents, gone before them
    int anonymousGroups_ = 0;
};

}  // namespace wendu::host
