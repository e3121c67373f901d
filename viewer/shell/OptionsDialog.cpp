/*
 * Lets the user edit the cache sizes and background colour on a form that is separate from
 * GlobalOptions until saved. Showing the window refills the form from the options, someChange
 * marks it dirty, and saveSettings writes back the values that differ and emits a signal for each.
 * Hiding the window while it is dirty asks whether to save first.
 */
#include "OptionsDialog.h"

#include "GlobalOptions.h"
#include "ui_OptionsDialog.h"

#include <QColorDialog>
#include <QHideEvent>
#include <QMessageBox>

namespace {

QColor globalBackground()
{
    const auto &c = GlobalOptions::backgroundColor;
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

}

OptionsDialog::OptionsDialog() : ui(std::make_unique<Ui::optionsWidget>())
{
    ui->setupUi(this);
    loadSettings();
}

OptionsDialog::~OptionsDialog() = default;

// Filling the spin boxes announces their new values as changes; what the form
// shows right after a load is what the options hold, so nothing is unsaved.
void OptionsDialog::loadSettings()
{
    ui->edit_ram->setValue(GlobalOptions::ramUsageMB);
    ui->edit_gpu->setValue(GlobalOptions::gpuUsageMB);
    color = globalBackground();
    dirty = false;
    setButtonsEnabled(false);
}

void OptionsDialog::saveSettings()
{
    if (!checkCachesProportions())
        return;
    dirty = false;
    const int ram = ui->edit_ram->value();
    if (ram != GlobalOptions::ramUsageMB) {
        GlobalOptions::ramUsageMB = ram;
        emit ramCacheChanged(ram);
    }
    const int gpu = ui->edit_gpu->value();
    if (gpu != GlobalOptions::gpuUsageMB) {
        GlobalOptions::gpuUsageMB = gpu;
        emit gpuCacheChanged(gpu);
    }
    // Both sides have been through the same QColor conversion, so rounding alone does not make a
    // colour count as chosen; once recorded, a choice wins over the colours of datasets loaded
    // later.
    if (color != globalBackground()) {
        GlobalOptions::chosenBackgroundColor = {float(color.redF()), float(color.greenF()), float(color.blueF()),
                                                float(color.alphaF())};
        GlobalOptions::preferChosenBackground();
        emit backgroundColorChanged();
    }
    setButtonsEnabled(false);
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadSettings();
}

// Minimising the window is no reason to ask.
void OptionsDialog::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!dirty || event->spontaneous())
        return;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("The configuration has changed"),
                              tr("You have unsaved changes. Would you like to save your changes?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // After No the edits stay in the form, still dirty, until the next showEvent has loadSettings
    // overwrite them.
    if (answer == QMessageBox::Yes)
        saveSettings();
}

void OptionsDialog::someChange()
{
    dirty = true;
    setButtonsEnabled(true);
}

// The box whose signal is being handled gives way to the other. With GPU at 1024, a RAM box
// changed to 512 brings the warning, is set to 1024, and the result is false.
bool OptionsDialog::checkCachesProportions()
{
    const QObject *from = sender();
    if ((from != ui->edit_ram && from != ui->edit_gpu) || ui->edit_ram->value() >= ui->edit_gpu->value())
        return true;
    if (from == ui->edit_ram) {
        warn(tr("RAM size warning"), tr("RAM cache size must be greater or equal than GPU cache size!"));
        ui->edit_ram->setValue(ui->edit_gpu->value());
    } else {
        warn(tr("GPU size warning"), tr("GPU cache size must be smaller or equal than RAM cache size!"));
        ui->edit_gpu->setValue(ui->edit_ram->value());
    }
    return false;
}

// The click has already counted as a change, so a cancelled chooser leaves
// the form changed all the same.
void OptionsDialog::on_m_bgcolor_clicked(bool)
{
    // A cancelled chooser returns an invalid colour, which must not replace the current one. The
    // choice stays in the form's color until saveSettings.
    const QColor chosen = QColorDialog::getColor(color, this);
    if (chosen.isValid())
        color = chosen;
}

void OptionsDialog::setButtonsEnabled(bool enabled)
{
    ui->button_apply->setEnabled(enabled);
    ui->button_undo->setEnabled(enabled);
}

void OptionsDialog::warn(const QString &title, const QString &text)
{
    // exec returns only once the box is answered, so the caller corrects the number after the user
    // has seen the reason.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}
