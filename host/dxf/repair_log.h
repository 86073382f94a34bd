// The repair notes of one read: repairs of one kind are counted on one line ("10,000
// duplicate handles were replaced (first: ...)") instead of being listed one by one.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wendu::host {

class RepairLog {
  public:
    // A note as it was made, for a log kept aside (a part of a file read on another thread)
    // and replayed later into the log of the whole read, in file order.
    struct Entry {
        bool ofKind = false;
        std::string kind, text, summary;
    };

    explicit RepairLog(std::vector<std::string>& lines) : lines_(lines) {}
    // A log that only keeps its notes in `entries`, for replay().
    RepairLog(std::vector<std::string>& lines, std::vector<Entry>& entries)
        : lines_(lines), entries_(&entries) {}

    // A repair of its own kind.
    void note(std::string text) {
        if (entries_) {
            entries_->push_back(Entry{false, {}, std::move(text), {}});
            return;
        }
        add(std::move(text));
    }

    // A repair of `kind`: the first is noted as `text`; when more follow, finish() puts
    // "COUNT `summary` (first: `text`)" in its place.
    void note(std::string_view kind, std::string text, std::string summary) {
        if (entries_) {
            entries_->push_back(
                Entry{true, std::string(kind), std::move(text), std::move(summary)});
            return;
        }
        auto [it, fresh] = kinds_.try_emplace(std::string(kind));
        Kind& k = it->second;
        if (fresh) {
            k.first = std::move(text);
            k.summary = std::move(summary);
            k.line = add(k.first);
        }
        ++k.count;
    }

    // Notes kept aside, as if they were made here now.
    void replay(std::vector<Entry>& entries) {
        for (Entry& e : entries) {
            if (e.ofKind)
                note(e.kind, std::move(e.text), std::move(e.summary));
            else
                note(std::move(e.text));
        }
    }

    void finish() {
        for (auto& [name, k] : kinds_)
            if (k.count > 1 && k.line < lines_.size())
                lines_[k.line] = counted(k.count) + " " + k.summary + " (first: " + k.first + ")";
        if (skipped_ > 0) lines_.push_back("and " + counted(skipped_) + " further repairs");
        kinds_.clear();
        skipped_ = 0;
    }

    // 10000 -> "10,000".
    static std::string counted(std::size_t n) {
        std::string digits = std::to_string(n), out;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
            out += digits[i];
        }
        return out;
    }

  private:
    struct Kind {
        std::string first, summary;
        std::size_t count = 0;
        std::size_t line = static_cast<std::size_t>(-1);
    };

    std::size_t add(std::string text) {
        if (lines_.size() >= kMaxLines) {
            ++skipped_;
            return static_cast<std::size_t>(-1);
        }
        lines_.push_back(std::move(text));
        return lines_.size() - 1;
    }

    static constexpr std::size_t kMaxLines = 200;
    std::vector<std::string>& lines_;
    std::vector<Entry>* entries_ = nullptr;
    std::unordered_map<std::string, Kind> kinds_;
    std::size_t skipped_ = 0;
};

}  // namespace wendu::host
