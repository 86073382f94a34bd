// What the command tests share: a folder of the test's own, the headless host over a new
// drawing fed by a script, the command table's commands registered in it, and the drawing as
// saved and read again, with the look-ups the tests make in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/command_table.h"
#include "core/host.h"
#include "core/install_paths.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "records/dialog_memory.h"
#include "tests/support/test_folder.h"

namespace wendu::test_support {

namespace fs = std::filesystem;

// The drawing as saved and read again.
struct SavedDrawing {
    host::Database db;

    std::vector<const Entity*> entitiesOf(const BlockRecord& block) const {
        std::vector<const Entity*> out;
        for (Handle h : block.entities) out.push_back(db.getAs<Entity>(h));
        return out;
    }
    std::vector<const Entity*> model() const {
        return entitiesOf(*db.getAs<BlockRecord>(db.modelSpace()));
    }
    // The entities of model space of the type T.
    template <class T>
    std::vector<const T*> all() const {
        std::vector<const T*> out;
        for (const Entity* e : model())
            if (auto* typed = dynamic_cast<const T*>(e)) out.push_back(typed);
        return out;
    }
    // The references of the block in model space.
    std::vector<const Insert*> inserts(const std::string& block) const {
        std::vector<const Insert*> out;
        for (const Insert* insert : all<Insert>())
            if (insert->block == block) out.push_back(insert);
        return out;
    }
    const BlockRecord* block(const std::string& name) const {
        return db.record<BlockRecord>(host::TableId::BlockRecord, name);
    }
    // The attributes of a reference, text by tag.
    std::map<std::string, std::string> texts(const Insert& insert) const {
        std::map<std::string, std::string> out;
        for (Handle h : insert.attribs) out[db.getAs<Attrib>(h)->tag] = db.getAs<Attrib>(h)->text;
        return out;
    }
    std::vector<const Group*> groups() const {
        std::vector<const Group*> out;
        for (const auto& [handle, object] : db.objects())
            if (auto* g = dynamic_cast<const Group*>(object.get())) out.push_back(g);
        return out;
    }
    const Entity* entity(Handle h) const { return db.getAs<Entity>(h); }
};

// The drawing written to DXF text and read again into a new database.
template <class Saved = SavedDrawing>
Saved savedCopy(const host::Database& drawing) {
    Saved s;
    auto read = host::readDxf(host::writeDxf(drawing), s.db);
    EXPECT_TRUE(read.ok) << read.error;
    return s;
}

// A fixture's part that runs the plug-in in the headless host: the test's folder (when it asks
// for one), the drawing, the script, what the host printed and the host. On leaving it the
// plug-in has no host, no remembered installation paths and no dialog memory, and the folder
// is gone.
template <class HostType = host::HeadlessHost>
class HeadlessSession {
  protected:
    // With a prefix, a new folder of the test's own named by it; without, no folder.
    explicit HeadlessSession(const std::string& folderPrefix = {})
        : dir(folderPrefix.empty() ? fs::path() : freshTestFolder(folderPrefix)) {}
    ~HeadlessSession() {
        setHost(nullptr);
        ForgetInstallPaths();
        ReplaceDialogMemory(nullptr);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The host goes first: its undo journal is attached to the drawing it was made over.
    void newDrawing() {
        setHost(nullptr);
        host.reset();
        db = std::make_unique<host::Database>(host::Database::makeNew());
    }

    // A new host over the current drawing with the script as its input; the plug-in talks to
    // this host from now on.
    void attachHost(const std::string& script, const host::HostOptions& options) {
        out.str("");
        source = std::make_unique<host::ScriptSource>("test", script);
        host = std::make_unique<HostType>(*db, *source, out, options);
        ForgetInstallPaths();
        setHost(host.get());
    }

    // A new drawing and a host over it with the script as its input.
    void startSession(const std::string& script, const host::HostOptions& options) {
        newDrawing();
        attachHost(script, options);
    }

    // Registers the command table's commands of these names in the host; false, with a
    // failure, when one of them has no handler.
    bool addCommands(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const CommandRow* row = FindCommand(name);
            EXPECT_TRUE(row && row->handler) << name;
            if (!row || !row->handler) return false;
            host->addCommand(kCommandGroup, row->globalName, row->localName, kCommandFlags,
                             HandlerOf(*row));
        }
        return true;
    }

    fs::path dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<host::ScriptSource> source;
    std::ostringstream out;
    std::unique_ptr<HostType> host;
};

}  // namespace wendu::test_support
