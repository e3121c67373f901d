#pragma once
// The window in which the user sets the budgets of the photo caches and the
// background colour of the 3D view. It edits the process-wide options, which
// reach the settings store when the program ends normally, and announces new
// budgets. A top-level window of its own, hidden and shown again for the
// whole run; every show starts from the options as they are.
#include <QColor>
#include <QWidget>

#include <memory>

namespace Ui {
class optionsWidget;
}

class OptionsDialog : public QWidget {
    Q_OBJECT
public:
    OptionsDialog();
    ~OptionsDialog() override;

signals:
    void ramCacheChanged(int sizeMB);
    void gpuCacheChanged(int sizeMB);
    // Applied: the view is cleared with the new colour from its next paint on.
    void backgroundColorChanged();

public slots:
    // Puts the options into the form; nothing is left to save afterwards.
    void loadSettings();
    // Stores the form in the options, unless the budgets' check refuses it.
    void saveSettings();

protected:
    void showEvent(QShowEvent *event) override;
    // Unsaved changes are offered for saving.
    void hideEvent(QHideEvent *event) override;

private slots:
    void someChange();
    // The GPU budget may not exceed the RAM budget: when a spin box sent the
    // signal being handled and breaks the rule, a warning says so and that box
    // takes the other's value. Any other sender passes.
    bool checkCachesProportions();
    void on_m_bgcolor_clicked(bool checked);

private:
    void setButtonsEnabled(bool enabled);
    // A warning with one OK button, modal to this window and kept above it.
    void warn(const QString &title, const QString &text);

    std::unique_ptr<Ui::optionsWidget> ui;
    QColor color;
    bool dirty = false;
};
