// Where the answers of the command line come from: a script or a terminal.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu::host {

// What a question asks for. A script or a terminal only needs the prompt; a source that answers
// with the mouse needs to know whether a click is a point, an entity or part of a selection.
struct Question {
    enum Kind { Command, Point, Distance, Keyword, Text, Pick, Selection, Dialog, Other };
    Kind kind = Other;
    std::optional<Vec3> base;           // world coordinates: where a rubber band starts
    std::vector<std::string> keywords;  // answers by name besides the kind's own
};

class LineSource {
  public:
    virtual ~LineSource() = default;
    // The next line, or none at the end of the input. A terminal shows `prompt` itself.
    virtual std::optional<std::string> next(const std::string& prompt) = 0;
    // The same, told what the question asks for; sources that only read text ignore it.
    virtual std::optional<std::string> next(const std::string& prompt, const Question&) {
        return next(prompt);
    }
    // "FILE:LINE" of the line last read, for messages.
    virtual std::string where() const = 0;
    // A terminal asks again after a bad answer; a script stops.
    virtual bool interactive() const = 0;
};

// The lines of a script file (or of a text, for tests).
class ScriptSource : public LineSource {
  public:
    ScriptSource(std::string name, const std::string& text);
    // Refuses a script with a line that is not valid UTF-8 text or holds a control character
    // other than tab (`error` names the line).
    static std::unique_ptr<ScriptSource> fromFile(const std::string& path, std::string& error);
    // A line that is not text (see fromFile) ends the script there: nothing of it reaches the
    // drawing.
    std::optional<std::string> next(const std::string& prompt) override;
    std::string where() const override;
    bool interactive() const override { return false; }
    // What is wrong with the first line that is not text, "line N: ..."; empty when none.
    const std::string& fault() const { return fault_; }

  private:
    std::string name_;
    std::vector<std::string> lines_;
    std::size_t index_ = 0;
    std::string fault_;
    std::size_t faultLine_ = static_cast<std::size_t>(-1);  // index of that line
};

// Lines typed at a terminal, with line editing and history. Messages and prompts begin with
// a line break, as on a CAD command line; after a typed line the cursor is at the start of a
// line already, so the first break is not printed again. Print through output().
//
// Ctrl-C and the Escape key cancel the question (the line reads as "*cancel*"), as does a
// line of Escape characters; Ctrl-C pressed while a command works cancels its next question.
// Tab at the command prompt completes command names (from `setCommandNames`), elsewhere file
// names. A prompt that does not end in a blank or a colon gets ": " so that the answer stands
// apart from it.
class TerminalSource : public LineSource {
  public:
    explicit TerminalSource(std::string historyFile);
    ~TerminalSource() override;
    std::optional<std::string> next(const std::string& prompt) override;
    std::string where() const override { return "input"; }
    bool interactive() const override { return true; }
    std::ostream& output() { return out_; }
    // The names Tab completes at the command prompt, asked for when Tab is pressed.
    void setCommandNames(std::function<std::vector<std::string>()> names);
    // Called around each wait for a line: the drawing is left alone while waiting, so another
    // thread may save it then (the recovery save on SIGTERM).
    void setWaitHooks(std::function<void()> waiting, std::function<void()> working);
    // The prompt as shown: ": " added where the prompt ends in a letter or a digit.
    static std::string separated(const std::string& prompt);

  private:
    class FreshLine : public std::streambuf {
      public:
        explicit FreshLine(std::streambuf* target) : target_(target) {}
        bool atLineStart = false;

      protected:
        int overflow(int c) override;
        int sync() override { return target_->pubsync(); }

      private:
        std::streambuf* target_;
    };
    std::string historyFile_;
    std::function<void()> waiting_, working_;
    FreshLine buffer_;
    std::ostream out_;
};

}  // namespace wendu::host
