#include "desktop/question_loop.h"

#include <QTimer>

namespace wendu::desktop {

std::optional<std::string> QuestionLoop::next(const std::string& prompt,
                                              const host::Question& question) {
    if (closed_) return std::nullopt;
    // A question asked while another waits (an action at the command prompt asking for a
    // selection) has a loop of its own; the outer one resumes after it.
    QEventLoop loop;
    QEventLoop* outer = loop_;
    host::Question outerQuestion = question_;
    loop_ = &loop;
    question_ = question;
    ++depth_;
    if (onQuestion) onQuestion(prompt, question);
    bool announced = false;
    std::optional<std::string> result;
    for (;;) {
        if (closed_) break;
        if (answer_) {
            result = std::exchange(answer_, std::nullopt);
            break;
        }
        if (!typed_.empty()) {
            if (question.kind == host::Question::Command && depth_ == 1) typing_ = true;
            if (typing_) {
                result = typed_.front();
                typed_.pop_front();
                typing_ = !typed_.empty();
                if (onTyped) onTyped(*result);
            } else {
                result = "*Cancel*";  // the command in progress gives way
            }
            break;
        }
        if (!actions_.empty()) {
            if (question.kind != host::Question::Command || depth_ > 1) {
                result = "*Cancel*";  // the command in progress gives way
                break;
            }
            auto action = std::move(actions_.front());
            actions_.pop_front();
            if (onAnswer) onAnswer();
            action();
            // The prompt is asked anew after the action.
            if (onQuestion) onQuestion(prompt, question);
            announced = false;
            continue;
        }
        if (!announced) {
            announced = true;
            QString text = QString::fromStdString(prompt);
            int kind = question.kind;
            // Told once the loop runs, so a test's reply arrives while the question waits.
            QTimer::singleShot(0, this, [this, text, kind] { emit asked(text, kind); });
        }
        loop.exec();
    }
    --depth_;
    loop_ = outer;
    question_ = outerQuestion;
    if (onAnswer) onAnswer();
    if (closed_) return std::nullopt;
    return result;
}

void QuestionLoop::deliver(const std::string& line) {
    answer_ = line;
    if (loop_) loop_->quit();
}

void QuestionLoop::post(std::function<void()> action) {
    actions_.push_back(std::move(action));
    if (loop_) loop_->quit();
}

void QuestionLoop::type(const std::vector<std::string>& lines) {
    typed_.assign(lines.begin(), lines.end());
    typing_ = false;
    if (loop_) loop_->quit();
}

void QuestionLoop::close() {
    closed_ = true;
    if (loop_) loop_->quit();
}

}  // namespace wendu::desktop
