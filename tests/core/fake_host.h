// A small Host for the core tests: it records what the plug-in asks of it and answers from
// queues the test fills. Empty queues answer "cancelled".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/install_paths.h"
#include "tests/support/selection_sets.h"

namespace wendu::fake {

struct Registration {
    std::string group, globalName, localName;
    int flags = 0;
    std::function<void()> handler;
};

struct MessageBoxCall {
    std::string text, caption;
    int flags = 0;
};

struct DocumentCall {
    std::string program, argument, folder;
};

struct SelectionAnswer {
    int status = kCancel;
    std::vector<ObjectId> entities;
};

class FakeHost : public Host {
  public:
    // ---- configuration ----
    bool commandStack = true;
    bool dynamicLinker = true;
    double ucsAngle = 0;  // rotation of the user system about Z, radians
    Point3 ucsOrigin;     // its origin in world coordinates
    std::set<std::string> loadedMenuGroups;
    std::map<std::string, std::string> menuFileGroups;  // menu file -> group it defines
    std::map<std::string, int> sysVars;

    // ---- scripted answers ----
    std::deque<PointAnswer> points;
    std::deque<RealAnswer> distances;
    std::deque<TextAnswer> keywords;
    std::deque<TextAnswer> strings;
    std::deque<PickAnswer> picks;
    std::deque<SelectionAnswer> selections;

    // ---- records ----
    std::vector<std::string> log;  // "print ...", "send w1 w2", "add group/global/local", ...
    std::string printed;
    std::vector<std::vector<std::pair<int, std::string>>> sentArguments;
    std::vector<Registration> commands;
    std::vector<std::string> prompts;
    std::vector<std::optional<Point3>> basePoints;  // of point and distance questions
    std::vector<std::string> declaredKeywords;
    std::vector<SelectionFilter> filters;
    std::vector<SelectionSet> freedSelections;
    std::vector<std::string> sysVarReads;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<DocumentCall> documents;
    std::vector<void*> unloadable, multipleDocuments;
    int registryCalls = 0;
    std::map<ObjectId, int> openCount, closeCount;

    // ---- helpers for tests ----
    std::vector<std::vector<std::string>> sentWords() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& arguments : sentArguments) {
            std::vector<std::string> words;
            for (const auto& [type, value] : arguments)
                if (type == kArgString) words.push_back(value);
            all.push_back(words);
        }
        return all;
    }
    std::vector<const Registration*> commandsIn(const std::string& group) const {
        std::vector<const Registration*> found;
        for (const auto& c : commands)
            if (c.group == group) found.push_back(&c);
        return found;
    }
    // Runs a command as typed at the command prompt: "_NAME" by its global name, "NAME" by its
    // local name; the latest registration wins. False when no command has that name.
    bool run(const std::string& typed) {
        bool global = !typed.empty() && typed.front() == '_';
        std::string name = global ? typed.substr(1) : typed;
        for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
            if ((global ? it->globalName : it->localName) != name) continue;
            auto handler = it->handler;
            if (handler) handler();
            return true;
        }
        return false;
    }
    ObjectId addObject(std::unique_ptr<Object> object) {
        ObjectId id = nextId_++;
        object->handle = id;
        objects_[id] = std::move(object);
        return id;
    }
    void setRegistry(RegistryRoot root, const std::string& key, const std::string& value,
                     const std::string& text) {
        registry_[{root, key}][value] = text;
    }
    void addRegistryKey(RegistryRoot root, const std::string& key) { registry_[{root, key}]; }
    std::optional<std::string> registryValue(RegistryRoot root, const std::string& key,
                                             const std::string& value) const {
        auto k = registry_.find({root, key});
        if (k == registry_.end()) return std::nullopt;
        auto v = k->second.find(value);
        if (v == k->second.end()) return std::nullopt;
        return v->second;
    }

    // ---- application ----
    bool hasCommandStack() const override { return commandStack; }
    bool addCommand(const std::string& group, const std::string& globalName,
                    const std::string& localName, int flags,
                    std::function<void()> handler) override {
        log.push_back("add " + group + "/" + globalName + "/" + localName);
        commands.push_back({group, globalName, localName, flags, std::move(handler)});
        return true;
    }
    void removeGroup(const std::string& group) override {
        log.push_back("remove " + group);
        std::erase_if(commands, [&](const Registration& c) { return c.group == group; });
    }
    bool hasDynamicLinker() const override { return dynamicLinker; }
    void markUnloadable(void* application) override { unloadable.push_back(application); }
    void registerMultipleDocuments(void* application) override {
        multipleDocuments.push_back(application);
    }

    // ---- command line ----
    void print(const std::string& text) override {
        log.push_back("print " + text);
        printed += text;
    }
    int sendCommand(const std::vector<std::pair<int, std::string>>& arguments) override {
        sentArguments.push_back(arguments);
        std::vector<std::string> words = sentWords().back();
        std::string line = "send";
        for (const auto& w : words) line += " " + w;
        log.push_back(line);
        if (words.size() == 2 && words[0] == "_menuload") {
            auto group = menuFileGroups.find(words[1]);
            loadedMenuGroups.insert(group != menuFileGroups.end() ? group->second : "Wendu1_5");
        }
        if (words.size() == 2 && words[0] == "_menuunload") loadedMenuGroups.erase(words[1]);
        return kNormal;
    }
    PointAnswer getPoint(const std::string& prompt, const Point3* base) override {
        prompts.push_back(prompt);
        basePoints.push_back(base ? std::optional<Point3>(*base) : std::nullopt);
        return next(points);
    }
    RealAnswer getDistance(const std::string& prompt, const Point3* base) override {
        prompts.push_back(prompt);
        basePoints.push_back(base ? std::optional<Point3>(*base) : std::nullopt);
        return next(distances);
    }
    void initKeywords(int, const std::string& list) override { declaredKeywords.push_back(list); }
    TextAnswer getKeyword(const std::string& prompt) override {
        prompts.push_back(prompt);
        return next(keywords);
    }
    TextAnswer getString(const std::string& prompt, bool) override {
        prompts.push_back(prompt);
        return next(strings);
    }
    PickAnswer pickEntity(const std::string& prompt) override {
        prompts.push_back(prompt);
        return next(picks);
    }
    int select(const SelectionFilter& filter, SelectionSet& set) override {
        filters.push_back(filter);
        SelectionAnswer answer = next(selections);
        if (answer.status != kNormal) return answer.status;
        set = sets_.add(answer.entities);
        return kNormal;
    }
    int selectionLength(SelectionSet set, std::int64_t& length) override {
        return sets_.length(set, length);
    }
    ObjectId selectionItem(SelectionSet set, std::int64_t index) override {
        return sets_.item(set, index);
    }
    void freeSelection(SelectionSet set) override {
        freedSelections.push_back(set);
        sets_.free(set);
    }
    int getSysVar(const std::string& name, int& value) override {
        sysVarReads.push_back(name);
        auto it = sysVars.find(name);
        if (it == sysVars.end()) return kError;
        value = it->second;
        return kNormal;
    }
    int setSysVar(const std::string& name, int value) override {
        sysVars[name] = value;
        return kNormal;
    }
    std::uint32_t paletteRgb(int) override { return 0xFFFFFF; }
    int chooseColor(int&) override { return kCancel; }
    Point3 ucsToWcs(const Point3& p) override {
        double c = std::cos(ucsAngle), s = std::sin(ucsAngle);
        return {ucsOrigin.x + p.x * c - p.y * s, ucsOrigin.y + p.x * s + p.y * c,
                ucsOrigin.z + p.z};
    }
    Point3 wcsToUcs(const Point3& p) override {
        double c = std::cos(ucsAngle), s = std::sin(ucsAngle);
        double dx = p.x - ucsOrigin.x, dy = p.y - ucsOrigin.y;
        return {dx * c + dy * s, -dx * s + dy * c, p.z - ucsOrigin.z};
    }

    // ---- drawing database ----
    Object* openObject(ObjectId id, OpenMode) override {
        auto it = objects_.find(id);
        if (it == objects_.end()) return nullptr;
        ++openCount[id];
        return it->second.get();
    }
    void closeObject(ObjectId id) override { ++closeCount[id]; }
    ObjectId modelSpace() override { return 0; }
    ObjectId findRecord(const std::string&, const std::string&) override { return 0; }
    ObjectId addRecord(const std::string&, std::unique_ptr<Record> record) override {
        return addObject(std::move(record));
    }
    ObjectId appendEntity(ObjectId, std::unique_ptr<Entity> entity) override {
        return addObject(std::move(entity));
    }
    ObjectId rootDictionary() override { return 0; }
    void regen() override { log.push_back("regen"); }

    // ---- curve queries: not needed by the core; every answer is empty ----
    bool isCurve(const Entity&) override { return false; }
    std::optional<double> startParam(const Entity&) override { return {}; }
    std::optional<double> endParam(const Entity&) override { return {}; }
    std::optional<Point3> pointAtParam(const Entity&, double) override { return {}; }
    std::optional<double> paramAtPoint(const Entity&, const Point3&) override { return {}; }
    std::optional<double> distAtParam(const Entity&, double) override { return {}; }
    std::optional<double> paramAtDist(const Entity&, double) override { return {}; }
    std::optional<Vec3> firstDerivative(const Entity&, double) override { return {}; }
    std::optional<Point3> closestPointTo(const Entity&, const Point3&, bool) override { return {}; }
    std::optional<Point3> closestPointInPlane(const Entity&, const Point3&, const Vec3&,
                                              bool) override {
        return {};
    }
    std::vector<std::unique_ptr<Entity>> offsetCurves(const Entity&, double) override { return {}; }
    std::vector<Point3> intersectWith(const Entity&, const Entity&, Extend) override { return {}; }
    std::optional<Extents> extents(const Entity&) override { return {}; }
    bool transformBy(Entity&, const Matrix&) override { return false; }

    // ---- platform services ----
    std::optional<std::string> readRegistry(RegistryRoot root, const std::string& key,
                                            const std::string& value, int& error) override {
        ++registryCalls;
        auto text = registryValue(root, key, value);
        error = text ? 0 : 2;
        return text;
    }
    bool writeRegistry(RegistryRoot root, const std::string& key, const std::string& value,
                       const std::string& text, int& error) override {
        ++registryCalls;
        auto k = registry_.find({root, key});
        if (k == registry_.end()) {
            error = 2;
            return false;
        }
        error = 0;
        k->second[value] = text;
        return true;
    }
    bool registryKeyExists(RegistryRoot root, const std::string& key) override {
        ++registryCalls;
        return registry_.count({root, key}) != 0;
    }
    bool createRegistryKey(RegistryRoot root, const std::string& key, int& error) override {
        ++registryCalls;
        error = 0;
        registry_[{root, key}];
        return true;
    }
    std::string systemErrorText(int error) override {
        return "system error " + std::to_string(error);
    }
    bool isMenuGroupLoaded(const std::string& group) override {
        return loadedMenuGroups.count(group) != 0;
    }
    bool fileExists(const std::string&) override { return false; }
    bool folderExists(const std::string&) override { return false; }
    std::vector<std::string> listFolders(const std::string&) override { return {}; }
    std::vector<std::string> listFiles(const std::string&, const std::string&) override {
        return {};
    }
    bool openDocument(const std::string& program, const std::string& argument,
                      const std::string& folder) override {
        documents.push_back({program, argument, folder});
        return true;
    }
    int messageBox(const std::string& text, const std::string& caption, int flags) override {
        log.push_back("messageBox " + caption);
        messageBoxes.push_back({text, caption, flags});
        return kIdOkAnswer;
    }
    std::optional<std::string> browseForFolder(const std::string&) override { return {}; }
    std::string drawingExtension() const override { return ".dxf"; }

    // ---- dialogs ----
    int runDialog(Dialog&) override { return Dialog::kIdCancel; }
    void hideDialog(Dialog&) override {}
    void restoreDialog(Dialog&) override {}

  private:
    template <class T>
    static T next(std::deque<T>& queue) {
        if (queue.empty()) return T{};
        T answer = queue.front();
        queue.pop_front();
        return answer;
    }

    std::map<ObjectId, std::unique_ptr<Object>> objects_;
    ObjectId nextId_ = 0x100;
    std::map<std::pair<RegistryRoot, std::string>, std::map<std::string, std::string>> registry_;
    test_support::SelectionSets sets_;
};

// Installs a fresh fake as the host for the length of a test, with the installation folder
// "C:\Wendu" in the registry, and forgets the installation folders read before.
class FakeHostTest : public ::testing::Test {
  protected:
    static constexpr char kInstallFolder[] = "C:\\Wendu";
    void SetUp() override {
        ForgetInstallPaths();
        fake.setRegistry(RegistryRoot::LocalMachine, kInstallRegistryKey, kInstallPathValue,
                         kInstallFolder);
        setHost(&fake);
    }
    void TearDown() override {
        ForgetInstallPaths();
        setHost(nullptr);
    }
    FakeHost fake;
};

}  // namespace wendu::fake
