#include "desktop/command_line.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace wendu::desktop {

bool CommandInput::event(QEvent* event) {
    // Undo and redo are the drawing's, not the input line's: the window's shortcuts take them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // So is Delete on an empty line: it erases from the drawing.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            (key->key() == Qt::Key_Delete && text().isEmpty())) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CommandInput::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clear();
        emit escapePressed();
        return;
    }
    if (event->key() == Qt::Key_Space && text().isEmpty()) {
        if (!event->isAutoRepeat()) emit spaceHeld(true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CommandInput::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) emit spaceHeld(false);
    QLineEdit::keyReleaseEvent(event);
}

CommandLine::CommandLine(QWidget* parent)
    : QWidget(parent),
      history_(new QPlainTextEdit(this)),
      prompt_(new QLabel(this)),
      keywords_(new QLabel(this)),
      input_(new CommandInput(this)) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    history_->setReadOnly(true);
    history_->setFont(mono);
    history_->setMaximumBlockCount(5000);
    history_->setFocusPolicy(Qt::NoFocus);
    input_->setFont(mono);
    prompt_->setFont(mono);
    keywords_->setTextFormat(Qt::RichText);
    keywords_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(prompt_);
    row->addWidget(input_, 1);
    row->addWidget(keywords_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(history_, 1);
    column->addLayout(row);
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        QString line = input_->text();
        input_->clear();
        emit lineEntered(line);
    });
    connect(input_, &CommandInput::escapePressed, this, &CommandLine::escapePressed);
    connect(keywords_, &QLabel::linkActivated, this, &CommandLine::keywordClicked);
}

void CommandLine::append(const QString& text) {
    QTextCursor end = history_->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    history_->setTextCursor(end);
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void CommandLine::setPrompt(const QString& prompt, const QStringList& keywords) {
    QString shown = prompt.trimmed();
    prompt_->setText(shown.toHtmlEscaped());
    QString links;
    for (const QString& k : keywords)
        links += QString(" <a href=\"%1\">%1</a>").arg(k.toHtmlEscaped());
    keywords_->setText(links);
}

}  // namespace wendu::desktop
