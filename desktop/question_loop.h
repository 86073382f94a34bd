// The window as the host's line source: every question waits in a nested event loop until the
// user answers it with the mouse or the command line, so the plug-in's commands stay
// synchronous. Clicks become the same answer lines a script would give ("x,y", "window a b",
// a keyword), so typed and clicked answers mean exactly what they mean in `wendu shell`.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/session/line_source.h"

namespace wendu::desktop {

class QuestionLoop : public QObject, public host::LineSource {
    Q_OBJECT
  public:
    std::optional<std::string> next(const std::string& prompt) override {
        return next(prompt, host::Question{});
    }
    std::optional<std::string> next(const std::string& prompt,
                                    const host::Question& question) override;
    std::string where() const override { return "input"; }
    bool interactive() const override { return true; }

    // The answer of the question being asked.
    void deliver(const std::string& line);
    // Work that may change the drawing (open, undo, erase): run at the command prompt; a
    // command in progress is cancelled first.
    void post(std::function<void()> action);
    // Lines typed for the user (a menu item): they answer the next command prompt and the
    // questions after it; a command in progress is cancelled first.
    void type(const std::vector<std::string>& lines);
    // The window closed: every question from now on ends the input.
    void close();
    bool closed() const { return closed_; }
    const host::Question& question() const { return question_; }
    bool asking() const { return depth_ > 0; }

    // Called at the start of every question, before the window waits (set by the window).
    std::function<void(const std::string& prompt, const host::Question&)> onQuestion;
    // Called before an answer goes back to the plug-in.
    std::function<void()> onAnswer;
    // A line typed for the user answers a question (the window shows it).
    std::function<void(const std::string&)> onTyped;

  signals:
    // A question waits for its answer (tests drive the window from here).
    void asked(const QString& prompt, int kind);

  private:
    std::optional<std::string> answer_;
    std::deque<std::function<void()>> actions_;
    std::deque<std::string> typed_;
    bool typing_ = false;  // the typed lines have reached a command prompt
    QEventLoop* loop_ = nullptr;
    host::Question question_;
    int depth_ = 0;
    bool closed_ = false;
};

}  // namespace wendu::desktop
