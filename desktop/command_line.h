// The command line docked under the canvas: the history of prompts and messages above one
// input line, the current question's keywords as words to click, and the prompt itself.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace wendu::desktop {

class CommandInput : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;

  signals:
    void escapePressed();
    // Space on an empty line: held for panning with the mouse.
    void spaceHeld(bool held);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class CommandLine : public QWidget {
    Q_OBJECT
  public:
    explicit CommandLine(QWidget* parent = nullptr);

    // Text the host prints: messages and prompts begin with a line break, as on a CAD command
    // line. The last line is the prompt of the question being asked.
    void append(const QString& text);
    void setPrompt(const QString& prompt, const QStringList& keywords);
    CommandInput* input() const { return input_; }
    QLabel* keywordBar() const { return keywords_; }
    QString historyText() const { return history_->toPlainText(); }

  signals:
    void lineEntered(const QString& line);
    void keywordClicked(const QString& keyword);
    void escapePressed();

  private:
    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLabel* keywords_;
    CommandInput* input_;
};

}  // namespace wendu::desktop
