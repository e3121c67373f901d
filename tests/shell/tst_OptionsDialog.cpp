// The options window driven as a user drives it: spin boxes typed into,
// buttons clicked, the colour chooser and the question and warning boxes
// answered.
#include "ModalAnswer.h"
#include "TestRegistry.h"

#include <shell/GlobalOptions.h>
#include <shell/OptionsDialog.h>

#include <QColorDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

// Background every test starts from. Its channels are stored as floats, 120 as 120/255, and come
// back equal through globalBackground. It differs from the colours the tests pick, so a change
// cannot go unnoticed.
const QColor initialBackground(120, 163, 197);

// Finds a widget by type and object name. A missing one ends the whole test program through qFatal
// with its name, so callers may use the result without a check.
template <class Widget>
Widget *part(OptionsDialog &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(name);
    if (!widget)
        qFatal("the options window has no %s", name);
    return widget;
}

QSpinBox *ramBox(OptionsDialog &dialog) { return part<QSpinBox>(dialog, "edit_ram"); }
QSpinBox *gpuBox(OptionsDialog &dialog) { return part<QSpinBox>(dialog, "edit_gpu"); }

void click(OptionsDialog &dialog, const char *button)
{
    // Slots run before this returns, including any box or colour chooser they open. Prepare the
    // answer with answerBox or a ModalAnswer first, or the click waits for a user.
    QTest::mouseClick(part<QPushButton>(dialog, button), Qt::LeftButton);
}

// Replaces the box's text by `value`, key by key.
void type(QSpinBox *box, int value)
{
    // Selected text is replaced by the first key. The number then grows digit by digit: on the way
    // to 2048 the text reads 204, which is itself within the RAM range.
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

// Apply and Undo are both enabled exactly when the form has unsaved changes, so one answer serves
// for both. If they ever differ the run stops, since no single result would be true.
bool buttonsEnabled(OptionsDialog &dialog)
{
    const bool apply = part<QPushButton>(dialog, "button_apply")->isEnabled();
    const bool undo = part<QPushButton>(dialog, "button_undo")->isEnabled();
    if (apply != undo)
        qFatal("Apply and Undo disagree");
    return apply;
}

// Turns the four stored floats, red, green, blue and alpha, back into a QColor that can be
// compared with the colours the tests use.
QColor globalBackground()
{
    const auto &c = GlobalOptions::backgroundColor;
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

// Picks `colour` in the colour chooser that the "..." button opens; an
// invalid colour cancels the chooser. Returns whether a chooser came up as a
// child of the options window.
bool chooseColour(OptionsDialog &dialog, const QColor &colour)
{
    // Noted while the chooser is open, because it may no longer exist once the click has returned.
    // It stays null if no chooser appears.
    QWidget *parent = nullptr;
    ModalAnswer answer(QColorDialog::staticMetaObject, [&](QWidget *chooser) {
        parent = chooser->parentWidget();
        auto *colours = static_cast<QColorDialog *>(chooser);
        if (colour.isValid()) {
            // accept takes the current colour as the chosen one, so the colour has to be set
            // before it.
            colours->setCurrentColor(colour);
            colours->accept();
        } else {
            colours->reject();
        }
    });
    click(dialog, "m_bgcolor");
    return answer.answered() && parent == &dialog;
}

// What a message box showed, and which button answered it.
struct Box {
    // Stays false if no box comes up, which is how tests prove that nothing was asked.
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool defaultButton = false;
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

// Sets up an answer for the next message box: its contents are copied into `box`, then `button` is
// clicked. The caller must keep the returned object until the box has been answered, and declare
// `box` before it, as the answer holds a reference to it.
std::unique_ptr<ModalAnswer> answerBox(Box &box, QMessageBox::StandardButton button)
{
    return std::make_unique<ModalAnswer>(QMessageBox::staticMetaObject, [&box, button](QWidget *widget) {
        auto *message = static_cast<QMessageBox *>(widget);
        // The values are matched by position, so they must follow the order of the members of Box.
        // All are read before the click below, which closes the message box.
        box = {true,
               message->windowTitle(),
               message->text(),
               message->icon(),
               message->standardButtons(),
               message->defaultButton() != nullptr,
               message->parentWidget(),
               message->windowModality()};
        message->button(button)->click();
    });
}

}

// The options live in static members of GlobalOptions, and the dialog edits a copy of them.
// Showing it or clicking Undo loads the copy, Apply writes back what changed and emits a signal
// for each such value, and closing with changes asks first. The tests watch all three places: the
// form, the statics and the signals.
class tst_OptionsDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void form();
    void showLoadsTheOptions();
    void applyStoresWhatChanged_data();
    void applyStoresWhatChanged();
    void hidingWithChangesAsks_data();
    void hidingWithChangesAsks();
    void cancelledChooserStillCounts();
    void undoReloads();
    void appliedOptionsOutliveTheRun();
    void budgetCheckWarns_data();
    void budgetCheckWarns();
};

// Statics outlive a test, so each test and data row starts by putting them back. The tests count
// on these numbers: 1024 and 256 stand for "unchanged" in several expectations.
void tst_OptionsDialog::init()
{
    GlobalOptions::ramUsageMB = 1024;
    GlobalOptions::gpuUsageMB = 256;
    GlobalOptions::backgroundColor = {float(initialBackground.redF()), float(initialBackground.greenF()),
                                      float(initialBackground.blueF()), 1.0f};
    // Empty means the user has picked no background yet; only an applied choice may fill it.
    GlobalOptions::chosenBackgroundColor.reset();
}

void tst_OptionsDialog::form()
{
    OptionsDialog dialog;
    QVERIFY(dialog.isWindow());
    QVERIFY(!dialog.parentWidget());
    QCOMPARE(dialog.windowTitle(), QString("TORVEX Options"));
    QCOMPARE(dialog.size(), QSize(386, 395));
    const auto *tabs = part<QTabWidget>(dialog, "options_tab");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("General"));
    QCOMPARE(tabs->tabText(1), QString("Memory"));
    // The window opens on the second tab, Memory.
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(ramBox(dialog)->minimum(), 64);
    QCOMPARE(ramBox(dialog)->maximum(), 4096);
    QCOMPARE(gpuBox(dialog)->minimum(), 32);
    QCOMPARE(gpuBox(dialog)->maximum(), 2048);
    QCOMPARE(part<QLabel>(dialog, "label")->text(), QString("RAM usage (MB)"));
    QCOMPARE(part<QLabel>(dialog, "label_2")->text(), QString("GPU memory usage (MB)"));
    QCOMPARE(part<QLabel>(dialog, "label_10")->text(), QString("Background color"));
    QCOMPARE(part<QPushButton>(dialog, "m_bgcolor")->text(), QString("..."));
    QCOMPARE(part<QPushButton>(dialog, "button_close")->text(), QString("&Close"));
    // Esc works as a shortcut of the Close button, so it takes the same way out, with the same
    // question, as a click.
    QCOMPARE(part<QPushButton>(dialog, "button_close")->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(part<QPushButton>(dialog, "button_undo")->text(), QString("&Undo"));
    QCOMPARE(part<QPushButton>(dialog, "button_apply")->text(), QString("&Apply"));
    const auto *note = part<QTextBrowser>(dialog, "textBrowser");
    // The note is for reading only, so it is disabled and takes no input.
    QVERIFY(!note->isEnabled());
    QVERIFY(note->toPlainText().contains("between 30% and 60% of the available memory."));
    QVERIFY(note->toPlainText().contains("These values are in megabytes."));
}

void tst_OptionsDialog::showLoadsTheOptions()
{
    GlobalOptions::ramUsageMB = 512;
    GlobalOptions::gpuUsageMB = 64;
    // Built while the options are 512 and 64, which then change before the show. Finding 1024 and
    // 256 in the form proves that the values are read at each show and not once in the
    // constructor.
    OptionsDialog dialog;
    GlobalOptions::ramUsageMB = 1024;
    GlobalOptions::gpuUsageMB = 256;
    dialog.show();
    QCOMPARE(ramBox(dialog)->value(), 1024);
    QCOMPARE(gpuBox(dialog)->value(), 256);
    QVERIFY(!buttonsEnabled(dialog));

    // The values the show put in are no change of the user's.
    Box question;
    // Should the question come up after all, it is answered, so that the test fails on
    // question.shown and does not hang.
    const auto answer = answerBox(question, QMessageBox::No);
    click(dialog, "button_close");
    QVERIFY(dialog.isHidden());
    QVERIFY(!question.shown);
}

void tst_OptionsDialog::applyStoresWhatChanged_data()
{
    // A row gives the final state wanted. 1024, 256 or an invalid colour means that this option is
    // left untouched and must cause no signal.
    QTest::addColumn<int>("ram");
    QTest::addColumn<int>("gpu");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("colour only") << 1024 << 256 << QColor(10, 200, 30);
    // GPU above RAM: Apply does not check the budgets.
    QTest::newRow("RAM 128, GPU 512") << 128 << 512 << QColor();
    // With RAM left at 1024, this row shows that one changed budget does not announce the other.
    QTest::newRow("GPU only") << 1024 << 300 << QColor();
    QTest::newRow("tops of the ranges") << 4096 << 2048 << QColor();
}

void tst_OptionsDialog::applyStoresWhatChanged()
{
    QFETCH(int, ram);
    QFETCH(int, gpu);
    QFETCH(QColor, colour);
    OptionsDialog dialog;
    dialog.show();
    // The spies are made after the show, so they count only what the user's changes cause and not
    // the loading of the form.
    QSignalSpy ramSignal(&dialog, &OptionsDialog::ramCacheChanged);
    QSignalSpy gpuSignal(&dialog, &OptionsDialog::gpuCacheChanged);
    QSignalSpy colourSignal(&dialog, &OptionsDialog::backgroundColorChanged);

    if (colour.isValid())
        QVERIFY(chooseColour(dialog, colour));
    // The globals still hold the values from init here, so this types only into a box whose value
    // is to differ.
    if (ram != GlobalOptions::ramUsageMB)
        type(ramBox(dialog), ram);
    if (gpu != GlobalOptions::gpuUsageMB)
        type(gpuBox(dialog), gpu);
    QVERIFY(buttonsEnabled(dialog));
    // Nothing is stored before Apply.
    QCOMPARE(GlobalOptions::ramUsageMB, 1024);
    QCOMPARE(GlobalOptions::gpuUsageMB, 256);
    QCOMPARE(globalBackground(), initialBackground);

    click(dialog, "button_apply");
    QCOMPARE(GlobalOptions::ramUsageMB, ram);
    QCOMPARE(GlobalOptions::gpuUsageMB, gpu);
    // One signal for a changed value and none for an unchanged one: the row with 1024 and 300
    // expects no RAM signal and one GPU signal.
    QCOMPARE(ramSignal.count(), ram != 1024 ? 1 : 0);
    if (ram != 1024)
        QCOMPARE(ramSignal.at(0).at(0).toInt(), ram);
    QCOMPARE(gpuSignal.count(), gpu != 256 ? 1 : 0);
    if (gpu != 256)
        QCOMPARE(gpuSignal.at(0).at(0).toInt(), gpu);
    QCOMPARE(globalBackground(), colour.isValid() ? colour : initialBackground);
    QCOMPARE(colourSignal.count(), colour.isValid() ? 1 : 0);
    // Only a colour chosen is the user's choice, which later datasets leave alone.
    QCOMPARE(GlobalOptions::chosenBackgroundColor.has_value(), colour.isValid());
    QVERIFY(!buttonsEnabled(dialog));

    // Applied, nothing is left to ask about.
    Box question;
    const auto answer = answerBox(question, QMessageBox::No);
    click(dialog, "button_close");
    QVERIFY(!question.shown);
}

void tst_OptionsDialog::hidingWithChangesAsks_data()
{
    // The two columns are independent: how the window is closed, and how the question is answered.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("save");
    QTest::newRow("Close, Yes") << false << true;
    QTest::newRow("Close, No") << false << false;
    QTest::newRow("Esc, Yes") << true << true;
    QTest::newRow("Esc, No") << true << false;
}

void tst_OptionsDialog::hidingWithChangesAsks()
{
    QFETCH(bool, escape);
    QFETCH(bool, save);
    OptionsDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // A key shortcut is only acted on in the active window, so Esc sent too early would be lost.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy ramSignal(&dialog, &OptionsDialog::ramCacheChanged);
    type(ramBox(dialog), 512);

    Box question;
    const auto answer = answerBox(question, save ? QMessageBox::Yes : QMessageBox::No);
    // The shortcut clicks the Close button after showing it pressed a moment.
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        click(dialog, "button_close");
    // Because of that delay the window may still be open when keyClick returns, so the check is
    // repeated until it is hidden or the time runs out.
    QTRY_VERIFY(dialog.isHidden());
    QVERIFY(question.shown);
    QCOMPARE(question.title, QString("The configuration has changed"));
    QCOMPARE(question.text, QString("You have unsaved changes. Would you like to save your changes?"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!question.defaultButton);
    QCOMPARE(question.parent, &dialog);

    // Yes does what Apply does, storing 512 and emitting the signal; No leaves 1024 and stays
    // silent.
    QCOMPARE(GlobalOptions::ramUsageMB, save ? 512 : 1024);
    QCOMPARE(ramSignal.count(), save ? 1 : 0);
    // Unsaved, the value stays in the form until the next show reloads it.
    QCOMPARE(ramBox(dialog)->value(), 512);
    dialog.show();
    QCOMPARE(ramBox(dialog)->value(), GlobalOptions::ramUsageMB);
    QVERIFY(!buttonsEnabled(dialog));
    // The reload must also clear the mark of change, even after a No, or this second Close would
    // ask about a value no longer in the form.
    Box again;
    const auto answerAgain = answerBox(again, QMessageBox::No);
    click(dialog, "button_close");
    QVERIFY(!again.shown);
}

// Opening the chooser marks the form as changed whatever the user does in it, so even a cancelled
// one enables Apply and makes Close ask. Saving then finds the colour equal to the old one and
// emits nothing.
void tst_OptionsDialog::cancelledChooserStillCounts()
{
    OptionsDialog dialog;
    dialog.show();
    QSignalSpy colourSignal(&dialog, &OptionsDialog::backgroundColorChanged);
    QVERIFY(chooseColour(dialog, QColor()));
    QVERIFY(buttonsEnabled(dialog));

    Box question;
    const auto answer = answerBox(question, QMessageBox::Yes);
    click(dialog, "button_close");
    QVERIFY(question.shown);
    // Saved, but the colour is the one it was.
    QCOMPARE(globalBackground(), initialBackground);
    QCOMPARE(colourSignal.count(), 0);
}

void tst_OptionsDialog::undoReloads()
{
    OptionsDialog dialog;
    dialog.show();
    // All three options are changed, so Undo has to bring back each of them and not just the spin
    // boxes.
    type(ramBox(dialog), 2048);
    type(gpuBox(dialog), 100);
    QVERIFY(chooseColour(dialog, QColor(Qt::black)));
    click(dialog, "button_undo");
    QCOMPARE(ramBox(dialog)->value(), 1024);
    QCOMPARE(gpuBox(dialog)->value(), 256);
    QVERIFY(!buttonsEnabled(dialog));

    QSignalSpy colourSignal(&dialog, &OptionsDialog::backgroundColorChanged);
    Box question;
    const auto answer = answerBox(question, QMessageBox::Yes);
    click(dialog, "button_close");
    QVERIFY(!question.shown);
    // The colour went back too: a later save keeps the old one.
    type(ramBox(dialog), 2000);
    click(dialog, "button_apply");
    QCOMPARE(globalBackground(), initialBackground);
    QCOMPARE(colourSignal.count(), 0);
}

// Applied budgets are in the options, which the program writes to the
// settings store when it ends normally and reads at its next start.
// The next run starts with them, the colour over the one a dataset had set.
void tst_OptionsDialog::appliedOptionsOutliveTheRun()
{
    // A failed check returns from the test early; the guard still removes the whole group, so no
    // saved options reach a later run.
    const auto clearStore = qScopeGuard([] { QSettings().remove(QStringLiteral("options")); });
    const QColor chosen(10, 200, 30);
    {
        // This dialog is gone before the options are saved, so what is saved can only come from
        // the globals.
        OptionsDialog dialog;
        dialog.show();
        QVERIFY(chooseColour(dialog, chosen));
        type(ramBox(dialog), 3000);
        type(gpuBox(dialog), 700);
        click(dialog, "button_apply");
    }
    GlobalOptions::save();
    // Stands in for a new process: every global gets a value other than the saved one, the grey
    // playing the background of a dataset. Whatever matches afterwards was therefore read by load.
    GlobalOptions::ramUsageMB = 64;
    GlobalOptions::gpuUsageMB = 32;
    GlobalOptions::chosenBackgroundColor.reset();
    GlobalOptions::backgroundColor = {0.5f, 0.5f, 0.5f, 1.0f};
    GlobalOptions::load();
    // The user's colour has replaced the grey, so the choice was saved as a choice and wins over
    // the dataset's background.
    QCOMPARE(globalBackground(), chosen);
    OptionsDialog next;
    next.show();
    QCOMPARE(ramBox(next)->value(), 3000);
    QCOMPARE(gpuBox(next)->value(), 700);
}

void tst_OptionsDialog::budgetCheckWarns_data()
{
    // ram and gpu are what the boxes show after the warning. The edited box is set to the value of
    // the other one, which stays: RAM 128 under GPU 256 becomes 256, and GPU 2048 over RAM 1024
    // becomes 1024.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ram");
    QTest::addColumn<int>("gpu");
    QTest::newRow("RAM below GPU") << "edit_ram" << 128 << "RAM size warning"
                                   << "RAM cache size must be greater or equal than GPU cache size!" << 256 << 256;
    QTest::newRow("GPU above RAM") << "edit_gpu" << 2048 << "GPU size warning"
                                   << "GPU cache size must be smaller or equal than RAM cache size!" << 1024 << 1024;
}

// No signal of the form reaches the check with a spin box as the sender; a
// box's own editingFinished is wired to it here to reach its warnings.
void tst_OptionsDialog::budgetCheckWarns()
{
    QFETCH(QString, box);
    QFETCH(int, value);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, ram);
    QFETCH(int, gpu);
    OptionsDialog dialog;
    dialog.show();
    QSpinBox *edited = part<QSpinBox>(dialog, qPrintable(box));
    // A connect by name is resolved at run time, so its result is checked; a renamed slot would
    // otherwise leave the test without any warning to find.
    QVERIFY(connect(edited, SIGNAL(editingFinished()), &dialog, SLOT(checkCachesProportions())));

    type(edited, value);
    Box warning;
    const auto answer = answerBox(warning, QMessageBox::Ok);
    // Return makes the spin box emit editingFinished, so the check runs on the finished number and
    // not on each digit.
    QTest::keyClick(edited, Qt::Key_Return);
    QVERIFY(warning.shown);
    QCOMPARE(warning.title, title);
    QCOMPARE(warning.text, text);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Kept above the options window and modal to it, wherever the main window is.
    QCOMPARE(warning.parent, &dialog);
    QCOMPARE(warning.modality, Qt::WindowModal);
    QCOMPARE(ramBox(dialog)->value(), ram);
    QCOMPARE(gpuBox(dialog)->value(), gpu);

    // Budgets that keep the rule pass without a word.
    Box none;
    const auto noAnswer = answerBox(none, QMessageBox::Ok);
    // Both values fit the budgets left by the warning: RAM 300 is above GPU 256, and GPU 200 is
    // below RAM 1024.
    type(edited, box == "edit_ram" ? 300 : 200);
    QTest::keyClick(edited, Qt::Key_Return);
    QVERIFY(!none.shown);
}

TORVEX_REGISTER_TEST(tst_OptionsDialog);
#include "tst_OptionsDialog.moc"
