// A dialog model shown as a real window: each control made into its widget and placed where the
// template puts it (dialog units converted with the dialog font's average character size, as
// the platform the templates were designed for does). What the user changes goes into the
// model and through onChange, a refused value is put back; buttons call onButton; double clicks
// onDoubleClick. After each the widgets show the model again, which the handlers may have
// changed.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QPixmap>
#include <functional>
#include <map>
#include <vector>

#include "core/host.h"

class QTreeWidget;
class QListWidget;

namespace wendu::desktop {

class DialogWindow : public QDialog {
    Q_OBJECT
  public:
    // `picture`: the 64 x 64 picture of an item's icon (a drawing's preview, a folder).
    using PictureSource = std::function<QPixmap(const std::string& icon)>;
    DialogWindow(Dialog& model, PictureSource pictures, QWidget* parent = nullptr);

    // Shows the window until the model ends; the model's result.
    int runModal();
    // Hidden while the user picks in the drawing, then back where it was.
    void hideForPicks();
    void restoreAfterPicks();
    // The widgets from the model as it is now.
    void refresh();

    Dialog& model() { return model_; }
    // How many times the window was hidden for picks.
    int picks() const { return picks_; }
    QWidget* widget(int controlId) const;
    // Pixels of dialog units with this window's font.
    QRect place(const Control& c) const;

    void reject() override;  // Escape and the close box: the model's cancel

  private:
    void build();
    void changed(int id, const std::function<void(Control&)>& apply);
    void pressed(int id);
    void finishIfEnded();
    void fillTree(QTreeWidget* tree, const Control& c);
    void fillList(QWidget* list, const Control& c);

    Dialog& model_;
    PictureSource pictures_;
    double unitX_ = 1.5, unitY_ = 1.625;  // pixels per dialog unit
    std::map<int, QWidget*> widgets_;
    std::map<int, QWidget*> besideLabels_;
    std::map<int, std::vector<std::vector<std::string>>> shownItems_;
    QEventLoop* loop_ = nullptr;
    QRect placeBeforePicks_;
    bool refreshing_ = false;
    int picks_ = 0;
};

}  // namespace wendu::desktop
